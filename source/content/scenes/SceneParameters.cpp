#include "content/scenes/SceneParameters.h"

namespace rigforge
{
SceneParameters::SceneParameters (juce::AudioProcessorValueTreeState& parameterTree) : tree (parameterTree)
{
    for (const auto* id : kSceneParameterIds)
    {
        sceneValues.push_back (tree.getRawParameterValue (id));
        sceneParameters.push_back (tree.getParameter (id));
        jassert (sceneValues.back() != nullptr && sceneParameters.back() != nullptr);
    }
}

float SceneParameters::get (const juce::String& id) const
{
    const auto* value = tree.getRawParameterValue (id);
    return value != nullptr ? value->load() : 0.0f;
}

void SceneParameters::set (const juce::String& id, float naturalValue)
{
    if (auto* parameter = tree.getParameter (id))
    {
        parameter->beginChangeGesture();
        parameter->setValueNotifyingHost (parameter->convertTo0to1 (naturalValue));
        parameter->endChangeGesture();
    }
}

void SceneParameters::setFromStoredValue (int sceneIndex, float storedValue)
{
    auto* parameter = sceneParameters[(size_t) sceneIndex];
    float natural = storedValue;
    if (dynamic_cast<juce::AudioParameterBool*> (parameter) != nullptr)
        natural = storedValue > 0.5f ? 1.0f : 0.0f;
    else if (dynamic_cast<juce::AudioParameterChoice*> (parameter) != nullptr)
        natural = (float) std::lround (storedValue);

    parameter->beginChangeGesture();
    parameter->setValueNotifyingHost (parameter->convertTo0to1 (natural));
    parameter->endChangeGesture();
}

std::vector<float> SceneParameters::takeSnapshot() const
{
    std::vector<float> snapshot;
    snapshot.reserve (sceneValues.size());
    for (const auto* value : sceneValues)
        snapshot.push_back (value->load());
    return snapshot;
}

bool SceneParameters::isSwitchParameter (int sceneIndex) noexcept
{
    // comp_on and chorus_on are deliberately not among them: a scene treats them like knobs.
    static const int switches[] = { indexOf (ParamIDs::eqOn),  indexOf (ParamIDs::katanaOn), indexOf (ParamIDs::bbOn),
                                    indexOf (ParamIDs::klonOn), indexOf (ParamIDs::aquaOn),   indexOf (ParamIDs::tremOn),
                                    indexOf (ParamIDs::reverbOn) };
    return std::find (std::begin (switches), std::end (switches), sceneIndex) != std::end (switches);
}

int SceneParameters::indexOf (const juce::String& id) noexcept
{
    for (size_t i = 0; i < kSceneParameterIds.size(); ++i)
        if (id == kSceneParameterIds[i])
            return (int) i;
    return -1;
}
} // namespace rigforge
