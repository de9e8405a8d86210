#include "ParameterSettings.h"

#include "RenderTool.h"

namespace rigforge::render
{
namespace
{
double parseNumber (const juce::String& id, const juce::String& text)
{
    const auto trimmed = text.trim();
    char* end = nullptr;
    const auto utf8 = trimmed.toStdString();
    const double value = std::strtod (utf8.c_str(), &end);
    if (utf8.empty() || end != utf8.c_str() + utf8.size() || ! std::isfinite (value))
        throw ToolError ("--set " + id.toStdString() + ": \"" + utf8 + "\" is not a number");
    return value;
}

[[noreturn]] void outOfRange (const juce::String& id, double value, const juce::String& allowed)
{
    throw ToolError ("--set " + id.toStdString() + ": " + juce::String (value).toStdString() + " is out of range ("
                     + allowed.toStdString() + ")");
}

float checkedNaturalValue (juce::RangedAudioParameter& parameter, const juce::String& id, double value)
{
    if (auto* choice = dynamic_cast<juce::AudioParameterChoice*> (&parameter))
    {
        const int count = choice->choices.size();
        if (value != std::floor (value) || value < 0 || value >= count)
            outOfRange (id, value, "a choice index from 0 to " + juce::String (count - 1));
        return (float) value;
    }
    if (dynamic_cast<juce::AudioParameterBool*> (&parameter) != nullptr)
    {
        if (value != 0.0 && value != 1.0)
            outOfRange (id, value, "0 or 1");
        return (float) value;
    }
    const auto& range = parameter.getNormalisableRange();
    if (value < range.start || value > range.end)
        outOfRange (id, value, juce::String (range.start) + " to " + juce::String (range.end));
    return (float) value;
}
} // namespace

void applySetting (RigforgeAudioProcessor& processor, const juce::String& assignment)
{
    const auto id = assignment.upToFirstOccurrenceOf ("=", false, false).trim();
    if (! assignment.contains ("=") || id.isEmpty())
        throw ToolError ("--set needs ID=VALUE, got \"" + assignment.toStdString() + "\"");
    const double value = parseNumber (id, assignment.fromFirstOccurrenceOf ("=", false, false));

    auto* parameter = processor.getParameters().getParameter (id);
    if (parameter == nullptr)
        throw ToolError ("--set: unknown parameter \"" + id.toStdString() + "\"");

    processor.setParameterValue (id, checkedNaturalValue (*parameter, id, value));
}

juce::String describeSettableIds (RigforgeAudioProcessor& processor)
{
    juce::StringArray lines;
    for (auto* parameter : processor.getParameters().processor.getParameters())
    {
        auto* ranged = dynamic_cast<juce::RangedAudioParameter*> (parameter);
        if (ranged == nullptr)
            continue;
        juce::String line = "  " + ranged->getParameterID().paddedRight (' ', 22);
        if (auto* choice = dynamic_cast<juce::AudioParameterChoice*> (ranged))
            line << "choice 0.." << (choice->choices.size() - 1) << " (" << choice->choices.joinIntoString (", ") << ")";
        else if (dynamic_cast<juce::AudioParameterBool*> (ranged) != nullptr)
            line << "0 or 1";
        else
            line << ranged->getNormalisableRange().start << " to " << ranged->getNormalisableRange().end;
        // Rounded to the parameters' finest step, so float noise does not show as -5.4e-07.
        const float defaultValue = std::round (ranged->convertFrom0to1 (ranged->getDefaultValue()) * 100.0f) / 100.0f;
        line << ", default " << juce::String (defaultValue + 0.0f);
        lines.add (line);
    }
    return lines.joinIntoString ("\n");
}
} // namespace rigforge::render
