/*
 * Builds one pedal's panel from its constructor arguments. It holds a footswitch bound to the
 * switch parameter, a PedalKnob and a caption for each knob definition, and optionally one toggle
 * per allowed value of a choice parameter. Knob values flow through slider attachments. The
 * footswitch and mode buttons read raw parameter values on 50 ms timers and write through the
 * processor. Layout is handed to PedalPanelLayout, and the knob size and centre setters run it
 * again. shownOn caches the switch state for paint and changes only when a poll sees a new value.
 */
#include "ui/PedalPanel.h"

#include "engine/RigforgeAudioProcessor.h"
#include "ui/MidiLearnMenu.h"
#include "ui/PedalPanelLayout.h"

namespace rigforge
{
namespace
{
constexpr float kFrameRadius = 8.0f;
const juce::Colour kFrameFillOn { 0xff212634 };
const juce::Colour kFrameFillOff { 0xff1a1e2a };
constexpr juce::uint8 kFrameOutlineAlphaOn = 0xe0;
constexpr juce::uint8 kFrameOutlineAlphaOff = 0x8f;
constexpr juce::uint8 kAccentBarAlpha = 0x73;
constexpr float kTitleFontHeight = 14.0f;
constexpr int kTitleBandHeight = 20;
const juce::Colour kTitleOn { 0xffd7e1f5 };
const juce::Colour kTitleOff { 0xff8796b4 };

constexpr float kKnobLabelFontHeight = 12.0f;
const juce::Colour kKnobLabelColour { 0xff96a2b9 };

constexpr float kModeFontHeight = 10.0f;
const juce::Colour kModeButton { 0xff131a27 };
const juce::Colour kModeTextOff { 0xffb2bfd8 };
const juce::Colour kModeTextOnDark { 0xff0e121a };
const juce::Colour kModeTextOnLight { 0xffeaf1ff };
constexpr float kBrightBackground = 0.55f;
} // namespace

juce::Font PedalPanel::ModeButtonLookAndFeel::getTextButtonFont (juce::TextButton&, int)
{
    // Every mode button gets the same bold 10-point font, whatever its height.
    return juce::Font (kModeFontHeight, juce::Font::bold);
}

PedalPanel::PedalPanel (RigforgeAudioProcessor& processorToUse, juce::AudioProcessorValueTreeState& tree,
                        const juce::String& titleText, const juce::String& switchId, juce::Colour accent,
                        const std::vector<KnobDef>& knobDefs, const juce::String& modeId, bool isFlat,
                        juce::Colour second, std::vector<int> values, juce::StringArray names)
    : processor (processorToUse),
      parameters (tree),
      title (titleText),
      switchParameterId (switchId),
      modeParameterId (modeId),
      accentColour (accent),
      secondColour (second),
      flat (isFlat),
      stomp (switchId)
{
    // Clicks toggle the parameter through the processor. The button's lit state comes from
    // readSwitch through the state callback.
    stomp.onClick = [this] { processor.toggleSwitchParameter (switchParameterId); };
    stomp.state = [this] { return readSwitch(); };
    stomp.setMouseCursor (juce::MouseCursor::PointingHandCursor);
    stomp.timerCallback();
    stomp.startTimer (kStompPollIntervalMs);
    tagMidiTarget (stomp, switchParameterId);
    addAndMakeVisible (stomp);

    for (const auto& knob : knobDefs)
        addKnob (knob);

    addModeButtons (modeId, std::move (values), names);

    shownOn = readSwitch();
    showModeFromParameter();
    startTimer (kPollIntervalMs);
}

PedalPanel::~PedalPanel()
{
    for (auto* button : modeButtons)
        button->setLookAndFeel (nullptr);
}

void PedalPanel::addKnob (const KnobDef& def)
{
    // Every knob shares the panel's accent colour and second colour.
    auto* knob = knobs.add (new PedalKnob (accentColour, secondColour));
    addAndMakeVisible (knob);
    tagMidiTarget (*knob, def.parameterId);
    // A knob whose parameter is missing is still shown but is not bound. knobAttachments can
    // therefore hold fewer entries than knobs, and their indexes need not match.
    if (parameters.getParameter (def.parameterId) != nullptr)
        knobAttachments.add (new juce::AudioProcessorValueTreeState::SliderAttachment (parameters, def.parameterId, *knob));

    auto* label = knobLabels.add (new juce::Label ({}, def.label));
    label->setFont (juce::Font (kKnobLabelFontHeight));
    label->setColour (juce::Label::textColourId, kKnobLabelColour);
    label->setJustificationType (juce::Justification::centred);
    // The caption ignores the mouse, so it does not catch clicks.
    label->setInterceptsMouseClicks (false, false);
    addAndMakeVisible (label);
}

void PedalPanel::addModeButtons (const juce::String& modeId, std::vector<int> values, const juce::StringArray& names)
{
    if (modeId.isEmpty())
        return;
    // A parameter that is missing, or is not a choice parameter, gives no mode buttons.
    auto* choice = dynamic_cast<juce::AudioParameterChoice*> (parameters.getParameter (modeId));
    if (choice == nullptr || choice->choices.isEmpty())
        return;

    const int numChoices = choice->choices.size();
    // An empty value list means one button for each choice, 0 to n−1.
    if (values.empty())
        for (int i = 0; i < numChoices; ++i)
            values.push_back (i);

    // Out-of-range values are clamped rather than dropped: with 3 choices, 5 becomes 2. Duplicates
    // are kept, and each makes its own button.
    for (auto& value : values)
        value = juce::jlimit (0, numChoices - 1, value);
    modeValues = std::move (values);

    for (size_t i = 0; i < modeValues.size(); ++i)
    {
        const int value = modeValues[i];
        // Names are taken by button position. If names is shorter than values, StringArray's
        // operator[] returns an empty string for the extra buttons.
        const auto text = names.isEmpty() ? choice->choices[value] : names[(int) i];
        auto* button = modeButtons.add (new IgnoresPopupClicks<juce::TextButton> (text));
        button->setLookAndFeel (&modeButtonLookAndFeel);
        tagMidiTarget (*button, modeId);
        button->setColour (juce::TextButton::buttonColourId, kModeButton);
        button->setColour (juce::TextButton::buttonOnColourId, secondColour);
        button->setColour (juce::TextButton::textColourOffId, kModeTextOff);
        button->setColour (juce::TextButton::textColourOnId, modeButtonTextOnColour (secondColour));
        // Each button captures its own choice value by copy.
        button->onClick = [this, value] { writeModeValue (value); };
        addAndMakeVisible (button);
    }
}

void PedalPanel::writeModeValue (int value)
{
    if (auto* parameter = parameters.getParameter (modeParameterId))
    {
        const auto range = parameter->getNormalisableRange().getRange();
        // The value is clipped to the parameter's plain range before the processor sets it.
        processor.setParameterValue (modeParameterId, range.clipValue ((float) value));
    }
    // Refreshes the toggles at once instead of waiting for the next poll.
    showModeFromParameter();
}

void PedalPanel::showModeFromParameter()
{
    if (modeButtons.isEmpty())
        return;
    const auto* value = parameters.getRawParameterValue (modeParameterId);
    // Rounds the raw value and clamps it to a valid button index. A missing parameter lights the
    // first button.
    const int position = value != nullptr ? juce::jlimit (0, modeButtons.size() - 1, juce::roundToInt (value->load())) : 0;
    for (int i = 0; i < modeButtons.size(); ++i)
        modeButtons[i]->setToggleState (i == position, juce::dontSendNotification);
}

bool PedalPanel::readSwitch() const
{
    const auto* value = parameters.getRawParameterValue (switchParameterId);
    // A value above 0.5 counts as on. A missing parameter reads as off.
    return value != nullptr && value->load() > 0.5f;
}

float PedalPanel::perceivedBrightness (juce::Colour colour) noexcept
{
    const float r = colour.getFloatRed(), g = colour.getFloatGreen(), b = colour.getFloatBlue();
    // A weighted root-mean-square of the channels: white gives 1, pure green about 0.83, pure red
    // about 0.49.
    return std::sqrt (0.241f * r * r + 0.691f * g * g + 0.068f * b * b);
}

juce::Colour PedalPanel::modeButtonTextOnColour (juce::Colour second) noexcept
{
    // A background brighter than 0.55 gets dark text, so pure green gets dark text and pure red
    // gets light text.
    return perceivedBrightness (second) > kBrightBackground ? kModeTextOnDark : kModeTextOnLight;
}

void PedalPanel::setPreferredKnobSize (int size)
{
    preferredKnobSize = size;
    // Lays the panel out again straight away with the new knob size.
    resized();
}

void PedalPanel::setKnobCentreY (int centreY)
{
    knobCentreY = centreY;
    resized();
}

void PedalPanel::paint (juce::Graphics& g)
{
    const auto bounds = getLocalBounds().toFloat();
    // A flat panel draws no frame, only its title.
    if (! flat)
    {
        g.setColour (shownOn ? kFrameFillOn : kFrameFillOff);
        g.fillRoundedRectangle (bounds, kFrameRadius);
        g.setColour (accentColour.withAlpha (shownOn ? kFrameOutlineAlphaOn : kFrameOutlineAlphaOff));
        g.drawRoundedRectangle (bounds.reduced (0.5f), kFrameRadius, 1.0f);
        if (shownOn)
        {
            g.setColour (accentColour.withAlpha (kAccentBarAlpha));
            // When the pedal is on, a 2-pixel accent strip runs along the top, inset 2 pixels at
            // each side.
            g.fillRoundedRectangle (2.0f, 1.5f, bounds.getWidth() - 4.0f, 2.0f, 1.0f);
        }
    }

    g.setColour (shownOn ? kTitleOn : kTitleOff);
    g.setFont (juce::Font (kTitleFontHeight, juce::Font::bold));
    // The title fills a band 20 pixels tall, or the whole panel if that is shorter, and is never
    // cut with an ellipsis.
    g.drawText (title, getLocalBounds().withHeight (juce::jmin (getHeight(), kTitleBandHeight)),
                juce::Justification::centred, false);
}

void PedalPanel::resized()
{
    // The layout's vectors are sized by the counts passed here, so they index in step with knobs,
    // knobLabels and modeButtons.
    const auto layout = PedalPanelLayout::compute (getLocalBounds(), knobs.size(), modeButtons.size(),
                                                   preferredKnobSize, knobCentreY);
    stomp.setBounds (layout.stomp);
    for (int i = 0; i < knobs.size(); ++i)
    {
        knobs[i]->setBounds (layout.knobs[(size_t) i]);
        knobLabels[i]->setBounds (layout.knobLabels[(size_t) i]);
    }
    for (int i = 0; i < modeButtons.size(); ++i)
        modeButtons[i]->setBounds (layout.modeButtons[(size_t) i]);
}

void PedalPanel::timerCallback()
{
    const bool on = readSwitch();
    // The panel repaints only when the switch state changes. The mode toggles are refreshed on
    // every tick.
    if (on != shownOn)
    {
        shownOn = on;
        repaint();
    }
    showModeFromParameter();
}
} // namespace rigforge
