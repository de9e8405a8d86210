#include "engine/ParameterLayout.h"

#include <string_view>

#include "content/parameters/ParameterTable.h"

namespace rigforge
{
namespace
{
/** The parameters whose values are decibels: the levels, the trims and the EQ bands. */
constexpr const char* kDecibelParameters[] = { ParamIDs::input,     ParamIDs::output,     ParamIDs::modelTrim,
                                               ParamIDs::cabTrim,   ParamIDs::eqLow,      ParamIDs::eqLowMid,
                                               ParamIDs::eqHighMid, ParamIDs::eqHigh,     ParamIDs::eqMaster };

juce::String unitOf (const char* id)
{
    for (const auto* decibel : kDecibelParameters)
        if (std::string_view (decibel) == id)
            return "dB";
    return {};
}

std::unique_ptr<juce::RangedAudioParameter> makeParameter (const ParameterDescriptor& parameter)
{
    // Every parameter has version 0 and JUCE's own text conversion; levels carry their unit for
    // hosts that show it beside the value.
    const juce::ParameterID id { parameter.id, 0 };
    const auto& value = parameter.value;
    switch (value.kind)
    {
        case ParameterKind::toggle:
            return std::make_unique<juce::AudioParameterBool> (id, parameter.name, value.defaultValue > 0.5f);
        case ParameterKind::choice:
            return std::make_unique<juce::AudioParameterChoice> (
                id, parameter.name, juce::StringArray (value.choices.data(), (int) value.choices.size()),
                (int) value.defaultValue);
        case ParameterKind::floating:
            break;
    }
    return std::make_unique<juce::AudioParameterFloat> (
        id, parameter.name, juce::NormalisableRange<float> (value.minimum, value.maximum, value.step, 1.0f),
        value.defaultValue, juce::AudioParameterFloatAttributes().withLabel (unitOf (parameter.id)));
}
} // namespace

juce::AudioProcessorValueTreeState::ParameterLayout buildParameterLayout()
{
    juce::AudioProcessorValueTreeState::ParameterLayout layout;
    for (const auto& parameter : kParameterTable)
        layout.add (makeParameter (parameter));
    return layout;
}
} // namespace rigforge
