/*
 * Holds the pedal panels as a fixed table and turns one entry into a configured PedalPanel.
 * makeDefinitions lists the panels in board order. pedalPanelDefinitions builds that table once
 * and returns the same vector on every call. makePedalPanel looks up the switch's accent colour
 * and applies the shared knob size.
 */
#include "ui/PedalPanelDefinitions.h"

#include "content/parameters/ParameterIds.h"
#include "ui/PedalAccents.h"

namespace rigforge
{
namespace
{
// Fully transparent, which the definitions read as "no second colour".
const juce::Colour kNoSecondColour { 0x00000000 };
const juce::Colour kVidovRed { 0xffe31837 };

std::vector<PedalPanelDefinition> makeDefinitions()
{
    using namespace ParamIDs;
    // Each row gives, in order: title, switch parameter, knobs as parameter and label, mode
    // parameter (empty braces for none), flat frame and second colour. Only TREM and REVERB have a
    // mode parameter, a flat frame and a second colour.
    return {
        { "COMP", compOn, { { compSustain, "SUSTAIN" }, { compBlend, "BLEND" }, { compLevel, "LEVEL" } }, {}, false, kNoSecondColour },
        { "BOOST", katanaOn, { { katanaBoost, "BOOST" }, { katanaVolume, "VOL" } }, {}, false, kNoSecondColour },
        { "BB", bbOn, { { bbGain, "GAIN" }, { bbTone, "TONE" }, { bbVolume, "VOL" } }, {}, false, kNoSecondColour },
        { "GOLD DRIVE", klonOn, { { klonGain, "GAIN" }, { klonTreble, "TREBLE" }, { klonOutput, "OUT" } }, {}, false, kNoSecondColour },
        { "CHORUS", chorusOn, { { chorusRate, "RATE" }, { chorusDepth, "DEPTH" } }, {}, false, kNoSecondColour },
        { "DELAY", aquaOn, { { aquaDelay, "DELAY" }, { aquaFeedback, "FDBK" }, { aquaMix, "MIX" } }, {}, false, kNoSecondColour },
        { "TREM", tremOn, { { tremRate, "RATE" }, { tremIntensity, "DEPTH" } }, tremMode, true, kVidovRed },
        { "REVERB", reverbOn, { { reverbDecay, "DECAY" }, { reverbMix, "MIX" }, { reverbTone, "TONE" } }, reverbMode, true, kVidovRed },
    };
}
} // namespace

const std::vector<PedalPanelDefinition>& pedalPanelDefinitions()
{
    // A function-local static is built on the first call, and C++ initialises it once even across
    // threads. It lives until program exit, so callers may keep the reference.
    static const auto definitions = makeDefinitions();
    return definitions;
}

std::unique_ptr<PedalPanel> makePedalPanel (RigforgeAudioProcessor& processor, juce::AudioProcessorValueTreeState& parameters,
                                            const PedalPanelDefinition& definition)
{
    // The accent colour is looked up from the switch parameter ID. The last two arguments are
    // passed empty.
    auto panel = std::make_unique<PedalPanel> (processor, parameters, definition.title, definition.switchParameterId,
                                               pedalAccentColour (definition.switchParameterId), definition.knobs,
                                               definition.modeParameterId, definition.flat, definition.secondColour,
                                               std::vector<int>(), juce::StringArray());
    // Set after construction so that every panel starts from kPedalPanelKnobSize, which the layout
    // shrinks only when the space is too small.
    panel->setPreferredKnobSize (kPedalPanelKnobSize);
    return panel;
}
} // namespace rigforge
