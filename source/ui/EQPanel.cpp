/*
 * Builds and drives the EQ panel. The constructor wires the EQ toggle, the reset button and two
 * choice boxes to the parameter tree, then sets up one fader column for each entry of kBands.
 * resized asks EQPanelLayout::compute for every rectangle and keeps the result in layout. paint
 * reuses that result for the backgrounds and the separator, so it draws only what the last resized
 * placed. Fader values reach the dB read-outs through timer polling every kPollIntervalMs rather
 * than through listeners.
 */
#include "ui/EQPanel.h"

#include "content/parameters/ParameterIds.h"
#include "engine/RigforgeAudioProcessor.h"
#include "ui/DbValueText.h"
#include "ui/MidiLearnMenu.h"

namespace rigforge
{
namespace
{
// Pairs a parameter id with the caption shown above its fader; the index in kBands is the band
// index used for faders, labels and layout rectangles.
struct BandDef
{
    const char* parameterId;
    const char* name;
};

// Order matters: the layout sets the separator before the last entry and paint gives the last
// entry the master fill, so Master must stay last.
constexpr std::array<BandDef, EQPanel::kNumBands> kBands { {
    { ParamIDs::eqLow, "150Hz" },
    { ParamIDs::eqLowMid, "425Hz" },
    { ParamIDs::eqHighMid, "1.8k" },
    { ParamIDs::eqHigh, "4.8k" },
    { ParamIDs::eqMaster, "Master" },
} };

const juce::Colour kEqPillColour { 0xffc0c0c0 };
const juce::Colour kResetPillColour { 0xffc0c0c0 };
const juce::Colour kFaderThumb { 0xffdce8ff };
const juce::Colour kFaderTrack { 0xff1b2747 };
constexpr float kNameFontHeight = 13.0f;
const juce::Colour kNameColour { 0xff78d8ff };
constexpr float kValueFontHeight = 11.0f;
const juce::Colour kValueColour { 0xffd4e0f6 };

constexpr float kPanelRadius = 8.0f;
const juce::Colour kPanelFill { 0xff1c202a };
const juce::Colour kPanelOutline { 0x99505a6e };
const juce::Colour kBandAreaFill { 0xb81e2330 };
constexpr float kBandRadius = 6.0f;
const juce::Colour kBandFill { 0xff242a3a };
const juce::Colour kMasterBandFill { 0xff283042 };
const juce::Colour kBandOutline { 0xbf4c5870 };
const juce::Colour kSeparator { 0xbf5c6c8a };
constexpr float kSeparatorThickness = 1.5f;
constexpr int kTitleBand = 22;
constexpr float kTitleFontHeight = 14.0f;
const juce::Colour kTitleColour { 0xffcddaf2 };

// Reads the raw atomic value. A missing parameter counts as off and any value above 0.5 as on, so
// a switch stored as 0 or 1 reads correctly.
bool isSwitchOn (juce::AudioProcessorValueTreeState& parameters, const char* id)
{
    const auto* value = parameters.getRawParameterValue (id);
    return value != nullptr && value->load() > 0.5f;
}
} // namespace

// The EQ pill flips eqOn through the processor and takes its lit state from isSwitchOn, that is
// from the parameter rather than from a state of its own.
EQPanel::EQPanel (RigforgeAudioProcessor& processorToUse, juce::AudioProcessorValueTreeState& tree)
    : processor (processorToUse),
      parameters (tree),
      eqPill ("EQ", kEqPillColour, [this] { processor.toggleSwitchParameter (ParamIDs::eqOn); },
              [this] { return isSwitchOn (parameters, ParamIDs::eqOn); }),
      resetPill ("RESET", kResetPillColour, [this] {
          // The bands are flattened first, then eqPreset is set to 0.0f, so the preset box ends on
          // that value after the bands are cleared.
          processor.flattenEq();
          processor.setParameterValue (ParamIDs::eqPreset, 0.0f);
      })
{
    addAndMakeVisible (eqPill);
    addAndMakeVisible (resetPill);
    tagMidiTarget (eqPill, ParamIDs::eqOn);
    tagMidiTarget (presetBox, ParamIDs::eqPreset);
    tagMidiTarget (positionBox, ParamIDs::eqPosition);

    // Choices are filled before the attachments are made, so the attachment's first selection has
    // items to land on; item ids start at 1 because a ComboBox keeps id 0 for no selection.
    fillChoices (presetBox, parameters.getParameter (ParamIDs::eqPreset));
    fillChoices (positionBox, parameters.getParameter (ParamIDs::eqPosition));
    addAndMakeVisible (presetBox);
    addAndMakeVisible (positionBox);
    presetAttachment = std::make_unique<juce::AudioProcessorValueTreeState::ComboBoxAttachment> (
        parameters, ParamIDs::eqPreset, presetBox);
    positionAttachment = std::make_unique<juce::AudioProcessorValueTreeState::ComboBoxAttachment> (
        parameters, ParamIDs::eqPosition, positionBox);

    for (int band = 0; band < kNumBands; ++band)
        setUpBand (band);

    updateValueLabels();
    startTimer (kPollIntervalMs);
}

EQPanel::~EQPanel() = default;

void EQPanel::fillChoices (juce::ComboBox& box, juce::RangedAudioParameter* parameter)
{
    // Only a choice parameter fills the box; any other parameter type leaves it empty.
    if (auto* choice = dynamic_cast<juce::AudioParameterChoice*> (parameter))
        box.addItemList (choice->choices, 1);
}

void EQPanel::setUpBand (int band)
{
    // band must lie in 0..kNumBands-1; the arrays are indexed without a range check.
    const auto& def = kBands[(size_t) band];
    auto& fader = faders[(size_t) band];
    fader.setSliderStyle (juce::Slider::LinearVertical);
    tagMidiTarget (fader, def.parameterId);
    // No text box: the value label below the fader shows the dB reading instead.
    fader.setTextBoxStyle (juce::Slider::NoTextBox, false, 0, 0);
    fader.setColour (juce::Slider::thumbColourId, kFaderThumb);
    fader.setColour (juce::Slider::trackColourId, kFaderTrack);
    addAndMakeVisible (fader);
    // The attachment is made after the slider is styled and gives the slider its range and value
    // from the parameter.
    faderAttachments[(size_t) band] =
        std::make_unique<juce::AudioProcessorValueTreeState::SliderAttachment> (parameters, def.parameterId, fader);

    auto& name = nameLabels[(size_t) band];
    name.setText (def.name, juce::dontSendNotification);
    name.setFont (juce::Font (kNameFontHeight, juce::Font::bold));
    name.setColour (juce::Label::textColourId, kNameColour);
    name.setJustificationType (juce::Justification::centred);
    addAndMakeVisible (name);

    auto& value = valueLabels[(size_t) band];
    // Placeholder until updateValueLabels, which the constructor calls once every band exists.
    value.setText ("0.0 dB", juce::dontSendNotification);
    value.setFont (juce::Font (kValueFontHeight, juce::Font::bold));
    value.setColour (juce::Label::textColourId, kValueColour);
    value.setJustificationType (juce::Justification::centred);
    addAndMakeVisible (value);
}

void EQPanel::updateValueLabels()
{
    // Each fader holds its parameter's value through its attachment, so formatting the fader's
    // value gives the parameter's dB text.
    for (int band = 0; band < kNumBands; ++band)
        valueLabels[(size_t) band].setText (formatDbValue ((float) faders[(size_t) band].getValue()),
                                            juce::dontSendNotification);
}

void EQPanel::timerCallback()
{
    // Polled every kPollIntervalMs (100 ms), so a read-out can lag a parameter change by up to one
    // tick.
    updateValueLabels();
}

void EQPanel::resized()
{
    // Kept as a member because paint draws from it; before the first resized every rectangle is
    // empty, so paint draws only the panel and the title.
    layout = EQPanelLayout::compute (getWidth(), getHeight());
    eqPill.setBounds (layout.eqPill);
    resetPill.setBounds (layout.resetPill);
    presetBox.setBounds (layout.presetBox);
    positionBox.setBounds (layout.positionBox);
    for (size_t band = 0; band < (size_t) kNumBands; ++band)
    {
        nameLabels[band].setBounds (layout.nameLabels[band]);
        faders[band].setBounds (layout.faders[band]);
        valueLabels[band].setBounds (layout.valueLabels[band]);
    }
}

void EQPanel::paint (juce::Graphics& g)
{
    const auto bounds = getLocalBounds().toFloat();
    g.setColour (kPanelFill);
    g.fillRoundedRectangle (bounds, kPanelRadius);
    g.setColour (kPanelOutline);
    // Inset by half a pixel so the 1-pixel stroke falls inside the bounds.
    g.drawRoundedRectangle (bounds.reduced (0.5f), kPanelRadius, 1.0f);

    if (! layout.bandArea.isEmpty())
    {
        g.setColour (kBandAreaFill);
        g.fillRoundedRectangle (layout.bandArea.toFloat(), kBandRadius);
    }

    for (size_t band = 0; band < (size_t) kNumBands; ++band)
    {
        // Empty backgrounds, such as columns given zero width in a tiny panel, are skipped.
        const auto rect = layout.bandBackgrounds[band].toFloat();
        if (rect.isEmpty())
            continue;
        // The last band is Master and gets its own fill.
        g.setColour (band + 1 == (size_t) kNumBands ? kMasterBandFill : kBandFill);
        g.fillRoundedRectangle (rect, kBandRadius);
        g.setColour (kBandOutline);
        g.drawRoundedRectangle (rect.reduced (0.5f), kBandRadius, 1.0f);
    }

    // 0 means no separator: compute leaves it at 0 when the fourth column gets no width.
    if (layout.separatorX > 0)
    {
        const auto area = layout.bandArea.toFloat();
        g.setColour (kSeparator);
        // The line stops 6 px short of the band area's top and bottom.
        g.drawLine ((float) layout.separatorX, area.getY() + 6.0f, (float) layout.separatorX, area.getBottom() - 6.0f,
                    kSeparatorThickness);
    }

    g.setColour (kTitleColour);
    g.setFont (juce::Font (kTitleFontHeight, juce::Font::bold));
    // The title uses the top kTitleBand pixels, clipped to the panel height when the panel is
    // shorter.
    g.drawText ("4-BAND EQ", getLocalBounds().withHeight (juce::jmin (getHeight(), kTitleBand)),
                juce::Justification::centred, false);
}
} // namespace rigforge
