/*
 * Maps a parameter ID to the caption a player sees in the window. Pedal controls are looked up
 * first by walking the pedal panel definitions, with the label built from the pedal's title and
 * the knob's caption. The fixed kOtherControls table covers the rest, and an ID found in neither
 * gives an empty string.
 */
#include "ParameterLabels.h"

#include "content/parameters/ParameterIds.h"
#include "ui/PedalPanelDefinitions.h"

namespace rigforge::render
{
namespace
{
// Pairs a parameter ID with its window caption; both are static strings.
struct Label
{
    const char* id;
    const char* label;
};

/** The controls outside the pedal panels. */
const Label kOtherControls[] = {
    { ParamIDs::input, "IN knob (header)" },
    { ParamIDs::output, "OUT knob (header)" },
    { ParamIDs::modelTrim, "AMP knob (header)" },
    { ParamIDs::cabTrim, "CAB knob (header)" },
    { ParamIDs::noiseGate, "cog menu: Input gate" },
    { ParamIDs::bloom, "SWEETEN knob (VOICING)" },
    { ParamIDs::deep, "DEEP pill (VOICING)" },
    { ParamIDs::bright, "BRIGHT pill (VOICING)" },
    { ParamIDs::cabVoice, "IR VOICE box" },
    { ParamIDs::scenePreset, "scene selector" },
    { ParamIDs::tunerOn, "TUNER pill" },
    { ParamIDs::eqOn, "EQ pill" },
    { ParamIDs::eqPreset, "EQ preset box" },
    { ParamIDs::eqLow, "EQ 150Hz fader" },
    { ParamIDs::eqLowMid, "EQ 425Hz fader" },
    { ParamIDs::eqHighMid, "EQ 1.8k fader" },
    { ParamIDs::eqHigh, "EQ 4.8k fader" },
    { ParamIDs::eqMaster, "EQ Master fader" },
    { ParamIDs::eqPosition, "EQ position box" },
    { ParamIDs::driveOrder, "drive-order tile" },
    { ParamIDs::biampOn, "STEREO pill" },
    { ParamIDs::hpMode, "PHONES pill" },
};

juce::String pedalLabelFor (const juce::String& id)
{
    for (const auto& pedal : pedalPanelDefinitions())
    {
        // Pedals are scanned in definition order and the first match wins, whether it is a switch,
        // the mode buttons or a knob.
        const auto panel = pedal.title + " pedal";
        if (id == pedal.switchParameterId)
            return panel + ": switch";
        if (id == pedal.modeParameterId)
            return panel + ": mode buttons";
        for (const auto& knob : pedal.knobs)
            if (id == knob.parameterId)
                return panel + ": " + knob.label + " knob";
    }
    return {};
}
} // namespace

juce::String windowLabelFor (const juce::String& parameterId)
{
    // Pedal labels take precedence; the table is consulted only when no pedal claims the ID.
    if (const auto pedal = pedalLabelFor (parameterId); pedal.isNotEmpty())
        return pedal;
    for (const auto& control : kOtherControls)
        if (parameterId == control.id)
            return control.label;
    return {};
}
} // namespace rigforge::render
