/*
 * Builds the host's parameter layout from the parameter table, one JUCE parameter per entry in
 * table order. Each entry's kind picks the parameter class, and a float parameter is the fallback
 * after the switch.
 */
#include "engine/ParameterLayout.h"

#include "content/parameters/ParameterTable.h"

namespace rigforge
{
namespace
{
std::unique_ptr<juce::RangedAudioParameter> makeParameter (const ParameterDescriptor& parameter)
{
    // Every parameter has version 0, no unit label and JUCE's own text conversion.
    const juce::ParameterID id { parameter.id, 0 };
    const auto& value = parameter.value;
    switch (value.kind)
    {
        case ParameterKind::toggle:
            // The default is a float: a value above 0.5 is on, so 0.5 itself gives off.
            return std::make_unique<juce::AudioParameterBool> (id, parameter.name, value.defaultValue > 0.5f);
        case ParameterKind::choice:
            return std::make_unique<juce::AudioParameterChoice> (
                id, parameter.name, juce::StringArray (value.choices.data(), (int) value.choices.size()),
                (int) value.defaultValue);
        case ParameterKind::floating:
            break;
    }
    // The range is linear (skew 1.0) and snaps to the table's step.
    return std::make_unique<juce::AudioParameterFloat> (
        id, parameter.name, juce::NormalisableRange<float> (value.minimum, value.maximum, value.step, 1.0f),
        value.defaultValue);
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
