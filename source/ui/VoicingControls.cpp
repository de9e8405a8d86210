/*
 * Groups the IR voice and voicing controls that the main window places: four voice pills that
 * write one choice parameter, the bloom knob through a slider attachment, and the DEEP and BRIGHT
 * switches. Each pill reads its state from the parameter tree through a lambda and writes through
 * the processor, so the pills follow changes made anywhere. The owner calls addTo once, then
 * setBounds for each layout, and setIrVoiceActive to enable or dim the voice row.
 */
#include "ui/VoicingControls.h"

#include <cmath>

#include "content/parameters/ParameterIds.h"
#include "engine/RigforgeAudioProcessor.h"
#include "ui/MidiLearnMenu.h"

namespace rigforge
{
namespace
{
constexpr float kDisabledAlpha = 0.4f;
const juce::Colour kTitleColour { 0xffd7e1f5 };
const juce::Colour kCaptionColour { 0xff96a2b9 };

// Labels ignore the mouse, so clicks fall through to whatever lies under them.
void styleLabel (juce::Label& label, const juce::String& text, float height, juce::Colour colour)
{
    label.setText (text, juce::dontSendNotification);
    label.setFont (juce::Font (height, juce::Font::bold));
    label.setColour (juce::Label::textColourId, colour);
    label.setJustificationType (juce::Justification::centred);
    label.setInterceptsMouseClicks (false, false);
}

/** The switch written the other way: 1 when it is 0.5 or less, else 0. */
std::function<void()> flipper (RigforgeAudioProcessor& processor, juce::AudioProcessorValueTreeState& parameters, const char* id)
{
    // The lambda holds references to the processor and the parameters plus the id pointer, so all
    // three must outlive the pill that stores it.
    return [&processor, &parameters, id] { processor.setParameterValue (id, parameterIsOn (parameters, id) ? 0.0f : 1.0f); };
}
} // namespace

bool parameterIsOn (juce::AudioProcessorValueTreeState& parameters, const char* id)
{
    // A missing parameter reads as off.
    const auto* value = parameters.getRawParameterValue (id);
    return value != nullptr && value->load() > 0.5f;
}

VoicingControls::VoicingControls (RigforgeAudioProcessor& processor, juce::AudioProcessorValueTreeState& parameters)
    : voicingKnob (juce::Colour (kVoicingKnobColour), juce::Colours::transparentBlack),
      deepPill ("DEEP", juce::Colour (kDeepColour), flipper (processor, parameters, ParamIDs::deep),
                [&parameters] { return parameterIsOn (parameters, ParamIDs::deep); }),
      brightPill ("BRIGHT", juce::Colour (kBrightColour), flipper (processor, parameters, ParamIDs::bright),
                  [&parameters] { return parameterIsOn (parameters, ParamIDs::bright); })
{
    styleLabel (irVoiceLabel, "IR VOICE", 14.0f, kTitleColour);
    styleLabel (voicingLabel, "VOICING", 14.0f, kTitleColour);
    styleLabel (sweetenLabel, "SWEETEN", 11.5f, kCaptionColour);

    static const char* const names[] = { "Flat", "1x12", "2x12", "4x12" };
    for (int voice = 0; voice < 4; ++voice)
    {
        // Pill `voice` is lit when the parameter rounds to its index, so 2.4 lights 2x12; without
        // the parameter only Flat is lit.
        auto state = [&parameters, voice] {
            const auto* value = parameters.getRawParameterValue (ParamIDs::cabVoice);
            if (value == nullptr)
                return voice == 0;
            return juce::roundToInt (value->load()) == voice;
        };
        // Selecting a pill writes its index, 0 to 3, as the parameter's value.
        auto select = [&processor, voice] { processor.setParameterValue (ParamIDs::cabVoice, (float) voice); };
        voicePills[(size_t) voice] = std::make_unique<HeaderPillToggle> (names[voice], juce::Colour (kVoicePillColour),
                                                                         std::move (select), std::move (state));
    }

    // All four pills carry the same MIDI target, since they share one parameter.
    for (auto& pill : voicePills)
        tagMidiTarget (*pill, ParamIDs::cabVoice);
    tagMidiTarget (voicingKnob, ParamIDs::bloom);
    tagMidiTarget (deepPill, ParamIDs::deep);
    tagMidiTarget (brightPill, ParamIDs::bright);

    // Binds the bloom parameter to the knob once the knob exists; the attachment keeps the knob
    // and the parameter in step in both directions.
    voicingAttachment = std::make_unique<juce::AudioProcessorValueTreeState::SliderAttachment> (parameters, ParamIDs::bloom, voicingKnob);
}

void VoicingControls::addTo (juce::Component& parent)
{
    parent.addAndMakeVisible (irVoiceLabel);
    for (auto& pill : voicePills)
        parent.addAndMakeVisible (*pill);
    parent.addAndMakeVisible (voicingLabel);
    parent.addAndMakeVisible (sweetenLabel);
    parent.addAndMakeVisible (voicingKnob);
    parent.addAndMakeVisible (deepPill);
    parent.addAndMakeVisible (brightPill);
}

void VoicingControls::setBounds (const MainWindowLayout& layout)
{
    irVoiceLabel.setBounds (layout.irVoiceLabel);
    // Expects layout.voicePills to have an entry for each of the four pills.
    for (size_t i = 0; i < voicePills.size(); ++i)
        voicePills[i]->setBounds (layout.voicePills[i]);
    voicingLabel.setBounds (layout.voicingLabel);
    sweetenLabel.setBounds (layout.sweetenLabel);
    voicingKnob.setBounds (layout.voicingKnob);
    deepPill.setBounds (layout.deepPill);
    brightPill.setBounds (layout.brightPill);
}

void VoicingControls::setIrVoiceActive (bool active)
{
    // Only the IR VOICE label and its pills are dimmed; the voicing knob, its labels and
    // DEEP/BRIGHT are left as they are.
    const auto apply = [active] (juce::Component& component) {
        component.setEnabled (active);
        component.setAlpha (active ? 1.0f : kDisabledAlpha);
    };
    apply (irVoiceLabel);
    for (auto& pill : voicePills)
        apply (*pill);
}
} // namespace rigforge
