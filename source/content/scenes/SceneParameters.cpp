/*
 * Resolves the scene parameter IDs once into raw value pointers and parameter objects, held in
 * table order, so that snapshots and stored-value writes work by scene index. Writes by ID or by
 * scene index either reach the parameter as a host-notified change gesture, or, while recordInto
 * has set a plan, are appended to it as a kParameterTable index and a natural value. Reads by ID
 * look the parameter up in the tree on each call.
 */
#include "content/scenes/SceneParameters.h"

namespace rigforge
{
SceneParameters::SceneParameters (juce::AudioProcessorValueTreeState& parameterTree) : tree (parameterTree)
{
    // Both vectors follow kSceneParameterIds, so scene index i addresses the same parameter here
    // and in every snapshot.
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

void SceneParameters::record (int parameterIndex, float naturalValue) noexcept
{
    jassert (recording->count < ScenePlan::kMaxWrites);
    // An ID that was not found (-1) is not recorded, and writes past kMaxWrites are dropped
    // (asserted in debug builds).
    if (parameterIndex >= 0 && recording->count < ScenePlan::kMaxWrites)
        recording->writes[(size_t) recording->count++] = { (std::int16_t) parameterIndex, naturalValue };
}

void SceneParameters::set (const juce::String& id, float naturalValue)
{
    if (recording != nullptr)
    {
        int index = -1;
        // Linear search over the whole table that stops at the first match; the recorded index is
        // into kParameterTable, not the scene list.
        for (int i = 0; i < kNumParameters && index < 0; ++i)
            if (id == kParameterTable[(size_t) i].id)
                index = i;
        record (index, naturalValue);
        return;
    }
    if (auto* parameter = tree.getParameter (id))
    {
        parameter->beginChangeGesture();
        // convertTo0to1 maps the natural value through the parameter's range into the normalised
        // value the host expects.
        parameter->setValueNotifyingHost (parameter->convertTo0to1 (naturalValue));
        parameter->endChangeGesture();
    }
}

void SceneParameters::setFromStoredValue (int sceneIndex, float storedValue)
{
    auto* parameter = sceneParameters[(size_t) sceneIndex];
    float natural = storedValue;
    const auto kind = kSceneParameters[(size_t) sceneIndex]->value.kind;
    // For example, a stored 0.6 on a toggle writes 1, and a stored 2.4 on a choice writes 2.
    if (kind == ParameterKind::toggle)
        natural = storedValue > 0.5f ? 1.0f : 0.0f;
    else if (kind == ParameterKind::choice)
        natural = (float) std::lround (storedValue);

    if (recording != nullptr)
    {
        // The pointer difference gives this parameter's kParameterTable index, the same index
        // space that set() records.
        record ((int) (kSceneParameters[(size_t) sceneIndex] - kParameterTable.data()), natural);
        return;
    }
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
    // Any index outside the scene list gives false.
    return sceneIndex >= 0 && sceneIndex < kNumSceneParameters && kSceneParameters[(size_t) sceneIndex]->scene.isSwitch;
}

int SceneParameters::indexOf (const juce::String& id) noexcept
{
    // Linear search; -1 when the ID is not a scene parameter.
    for (size_t i = 0; i < kSceneParameterIds.size(); ++i)
        if (id == kSceneParameterIds[i])
            return (int) i;
    return -1;
}
} // namespace rigforge
