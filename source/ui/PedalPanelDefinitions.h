#pragma once

// The pedalboard's eight pedal panels as data: title, switch, knobs, mode parameter, frame and
// second colour. The main window builds one PedalPanel from each.

#include <memory>
#include <vector>

#include "ui/KnobDef.h"
#include "ui/PedalPanel.h"

namespace rigforge
{
struct PedalPanelDefinition
{
    juce::String title;
    juce::String switchParameterId;
    std::vector<KnobDef> knobs;
    juce::String modeParameterId; // empty: no mode buttons
    bool flat = false;
    juce::Colour secondColour; // transparent: none
};

/** COMP, BOOST, BB, GOLD DRIVE, CHORUS, DELAY, TREM, REVERB. */
const std::vector<PedalPanelDefinition>& pedalPanelDefinitions();

/** The window's knob size for every pedal panel. */
inline constexpr int kPedalPanelKnobSize = 60;

/** A panel for one definition, with its switch's accent colour, the choice texts as mode names and
    the window's knob size. */
std::unique_ptr<PedalPanel> makePedalPanel (RigforgeAudioProcessor& processor, juce::AudioProcessorValueTreeState& parameters,
                                            const PedalPanelDefinition& definition);
} // namespace rigforge
