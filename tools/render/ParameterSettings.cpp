/*
 * Checks and applies --set assignments and writes the --set section of the help. An assignment is
 * split at its first '=' and its value parsed as a number. The ID is then looked up first in the
 * saved-settings table and then in the parameter table, and each kind has its own range check
 * before the value reaches the processor. Saved settings are read and written through function
 * pointers stored in their table. describeSettableIds lists both kinds from the same two tables,
 * so the help matches what applySetting accepts.
 */
#include "ParameterSettings.h"

#include "ParameterLabels.h"
#include "RenderTool.h"
#include "StateOptions.h"
#include "content/parameters/ParameterIds.h"
#include "content/parameters/ParameterTable.h"
#include "effects/PostAmpExpander.h"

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
    // strtod must consume the whole trimmed text. "1.5" passes, "1.5dB" stops at 'd' and is
    // refused, empty text is refused, and "inf" or "nan" parse but fail the finiteness test.
    if (utf8.empty() || end != utf8.c_str() + utf8.size() || ! std::isfinite (value))
        throw ToolError ("--set " + id.toStdString() + ": \"" + utf8 + "\" is not a number");
    return value;
}

// Marked noreturn, so the code after each call runs only for values that passed.
[[noreturn]] void outOfRange (const juce::String& id, double value, const juce::String& allowed)
{
    throw ToolError ("--set " + id.toStdString() + ": " + juce::String (value).toStdString() + " is out of range ("
                     + allowed.toStdString() + ")");
}

/** Plain (non-atomic) settings are read and written under the state lock. */
double readLocked (RigforgeAudioProcessor& processor, bool RigSettings::* member)
{
    auto& state = processor.getRigState();
    const StateLock::ScopedLockType lock (state.stateLock);
    // A pointer to member lets one helper serve any plain bool in RigSettings.
    return state.settings.*member ? 1.0 : 0.0;
}

void writeLocked (RigforgeAudioProcessor& processor, bool RigSettings::* member, bool value)
{
    auto& state = processor.getRigState();
    const StateLock::ScopedLockType lock (state.stateLock);
    state.settings.*member = value;
}

/** The settings saved with the plug-in state, which --set takes by their saved names. */
struct SavedSetting
{
    const char* name;
    const char* menuLabel; // where the window offers it
    double minimum, maximum; // a switch is 0 or 1
    bool isSwitch;
    // The table's captureless lambdas convert to these plain function pointers. read reports the
    // processor's current value, and apply stores a value applySavedSetting has already checked.
    double (*read) (RigforgeAudioProcessor&);
    void (*apply) (RigforgeAudioProcessor&, double);
};

// The two enable flags and the threshold are atomics loaded and stored directly. Debug logging
// goes through the processor's own accessors, and showQuickStartOnLaunch through readLocked and
// writeLocked.
const SavedSetting savedSettings[] = {
    { "modelAutoLevelEnabled", "cog menu: Enable amp auto-level", 0, 1, true, [] (RigforgeAudioProcessor& p) { return (double) p.getRigState().settings.modelAutoLevelEnabled.load(); },
      [] (RigforgeAudioProcessor& p, double v) { p.getRigState().settings.modelAutoLevelEnabled.store (v != 0.0 ? 1 : 0); } },
    { "postNamExpanderEnabled", "cog menu: Enable amp NAM noise reduction", 0, 1, true, [] (RigforgeAudioProcessor& p) { return (double) p.getRigState().settings.postNamExpanderEnabled.load(); },
      [] (RigforgeAudioProcessor& p, double v) { p.getRigState().settings.postNamExpanderEnabled.store (v != 0.0 ? 1 : 0); } },
    { "debugLoggingEnabled", "cog menu: Enable debug logging", 0, 1, true, [] (RigforgeAudioProcessor& p) { return p.isDebugLoggingEnabled() ? 1.0 : 0.0; },
      [] (RigforgeAudioProcessor& p, double v) { p.setDebugLoggingEnabled (v != 0.0); } },
    // Whether the window opens with the Quick Start guide over it.
    { "showQuickStartOnLaunch", "cog menu: Show Quick Start on launch", 0, 1, true, [] (RigforgeAudioProcessor& p) { return readLocked (p, &RigSettings::showQuickStartOnLaunch); },
      [] (RigforgeAudioProcessor& p, double v) { writeLocked (p, &RigSettings::showQuickStartOnLaunch, v != 0.0); } },
    // The threshold menu offers -60 to -30 dB, and the expander uses no other values.
    { "noiseGateThresholdDb", "cog menu: Amp noise reduction threshold", PostAmpExpander::kMinimumThresholdDb, PostAmpExpander::kMaximumThresholdDb, false, [] (RigforgeAudioProcessor& p) { return (double) p.getRigState().settings.noiseGateThresholdDb.load(); },
      [] (RigforgeAudioProcessor& p, double v) { p.getRigState().settings.noiseGateThresholdDb.store ((float) v); } },
};

const SavedSetting* findSavedSetting (const juce::String& id)
{
    // Names are compared exactly, case included.
    for (const auto& setting : savedSettings)
        if (id == setting.name)
            return &setting;
    return nullptr;
}

void applySavedSetting (RigforgeAudioProcessor& processor, const SavedSetting& setting, double value)
{
    // Switches are checked for 0 or 1 first, so their error names that choice rather than a 0 to 1
    // range; 0.5 fails here.
    if (setting.isSwitch && value != 0.0 && value != 1.0)
        outOfRange (setting.name, value, "0 or 1");
    // For the threshold, a value outside the expander's minimum and maximum is refused, and the
    // message gives the range.
    if (value < setting.minimum || value > setting.maximum)
        outOfRange (setting.name, value, juce::String (setting.minimum) + " to " + juce::String (setting.maximum));
    setting.apply (processor, value);
}

float checkedNaturalValue (const ParameterDescriptor& parameter, const juce::String& id, double value)
{
    const auto& domain = parameter.value;
    switch (domain.kind)
    {
        case ParameterKind::choice:
        {
            const int count = (int) domain.choices.size();
            // A choice needs a whole index below the number of choices; with three choices, 2 is
            // taken while 2.5 and 3 are refused.
            if (value != std::floor (value) || value < 0 || value >= count)
                outOfRange (id, value, "a choice index from 0 to " + juce::String (count - 1));
            return (float) value;
        }
        case ParameterKind::toggle:
            if (value != 0.0 && value != 1.0)
                outOfRange (id, value, "0 or 1");
            return (float) value;
        case ParameterKind::floating:
            break;
    }
    // Only floating parameters reach this check, because choice and toggle returned above.
    if (value < domain.minimum || value > domain.maximum)
        outOfRange (id, value, juce::String (domain.minimum) + " to " + juce::String (domain.maximum));
    return (float) value;
}

/** A floating parameter below zero is a level in dB (the gains and trims, the EQ faders); the
    others are knob positions. */
juce::String unitOf (const ParameterValueDomain& domain)
{
    return domain.minimum < 0.0f ? " dB" : " (knob)";
}

juce::String describeParameter (const ParameterDescriptor& parameter)
{
    const auto& domain = parameter.value;
    // The ID is padded to 22 columns so the descriptions line up.
    juce::String line = "  " + juce::String (parameter.id).paddedRight (' ', 22);
    switch (domain.kind)
    {
        case ParameterKind::choice:
            // Choices are shown as an index range followed by their texts, joined with commas.
            line << "choice 0.." << ((int) domain.choices.size() - 1) << " ("
                 << juce::StringArray (domain.choices.data(), (int) domain.choices.size()).joinIntoString (", ") << ")";
            break;
        case ParameterKind::toggle:
            line << "0 or 1";
            break;
        case ParameterKind::floating:
            line << domain.minimum << " to " << domain.maximum << unitOf (domain);
            break;
    }
    // The default printed is the descriptor's own, not the processor's current value.
    line << ", default " << juce::String (domain.defaultValue);
    if (const auto label = windowLabelFor (parameter.id); label.isNotEmpty())
        line << "; " << label;
    return line;
}
} // namespace

void applySetting (RigforgeAudioProcessor& processor, const juce::String& assignment)
{
    // Splitting at the first '=' means "a=b=c" gets the value "b=c", which parseNumber refuses. A
    // missing '=' leaves the whole text as the ID, hence the separate contains check.
    const auto id = assignment.upToFirstOccurrenceOf ("=", false, false).trim();
    if (! assignment.contains ("=") || id.isEmpty())
        throw ToolError ("--set needs ID=VALUE, got \"" + assignment.toStdString() + "\"");
    const double value = parseNumber (id, assignment.fromFirstOccurrenceOf ("=", false, false));

    // Saved settings are tried before parameters, so a name present in both tables reaches the
    // saved setting.
    if (const auto* setting = findSavedSetting (id))
    {
        applySavedSetting (processor, *setting, value);
        return;
    }

    const auto* parameter = findParameter (id.toRawUTF8());
    if (parameter == nullptr)
        throw ToolError ("--set: unknown parameter \"" + id.toStdString() + "\"");

    // A refused value throws inside checkedNaturalValue, so nothing is set for that assignment.
    const float natural = checkedNaturalValue (*parameter, id, value);
    // The selector loads the scene it is moved to; the tool does what the selector does.
    if (id == ParamIDs::scenePreset)
        selectScene (processor, (int) natural);
    else
        processor.setParameterValue (id, natural);
}

void applySavedSettings (RigforgeAudioProcessor& processor, const juce::StringArray& assignments)
{
    // An assignment whose text before '=' is not a saved-setting name is skipped here without
    // error, malformed ones included.
    for (const auto& assignment : assignments)
        if (findSavedSetting (assignment.upToFirstOccurrenceOf ("=", false, false).trim()) != nullptr)
            applySetting (processor, assignment);
}

juce::String describeSettableIds (RigforgeAudioProcessor& processor)
{
    juce::StringArray lines;
    for (const auto& parameter : kParameterTable)
        lines.add (describeParameter (parameter));
    for (const auto& setting : savedSettings)
        lines.add ("  " + juce::String (setting.name).paddedRight (' ', 21) + " "
                   + (setting.isSwitch ? juce::String ("setting, 0 or 1")
                                       : "setting, " + juce::String (setting.minimum) + " to " + juce::String (setting.maximum) + " dB")
                   + ", default " + juce::String (setting.read (processor)) + "; " + setting.menuLabel);
    return lines.joinIntoString ("\n");
}
} // namespace rigforge::render
