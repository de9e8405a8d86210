/*
 * Builds the header strip and keeps it in step with the processor. The constructor gives each pill
 * a lambda that calls the processor. Most of these lambdas then call refreshHeaderBar, so the
 * labels change at once rather than at the next 200 ms tick. After that the constructor styles the
 * labels, fills the cab-type box, adds the hidden children, connects the Tone3000 login and starts
 * the timer. resized places the visible controls from computeHeaderBarLayout and then fits the
 * information area's texts, which depend on the sizes it has just set.
 */
#include "ui/HeaderBar.h"

#include "content/assets/AssetKind.h"
#include "content/parameters/ParameterIds.h"
#include "engine/RigforgeAudioProcessor.h"
#include "ui/MainWindowLayout.h"

namespace rigforge
{
namespace
{
constexpr juce::uint32 kPillColour = 0xff8a9abb;
constexpr juce::uint32 kDriveOrderColour = 0xff587bb8;
constexpr juce::uint32 kCalibrationOn = 0xff6ecdff;
constexpr const char* kPreviousArrow = "\xe2\x97\x80"; // ◀
constexpr const char* kNextArrow = "\xe2\x96\xb6";     // ▶
// Labels are made transparent to clicks so clicks reach the header bar; calibrationLabel turns
// this back on after styling.
void styleLabel (juce::Label& label, float height, bool bold, juce::uint32 colour, juce::Justification justification)
{
    label.setFont (juce::Font (height, bold ? juce::Font::bold : juce::Font::plain));
    label.setColour (juce::Label::textColourId, juce::Colour (colour));
    label.setJustificationType (justification);
    label.setInterceptsMouseClicks (false, false);
}
} // namespace

// The two drive-order toggles write 0 or 1 to driveOrder. Each is lit when the rounded raw value
// equals its own, so a value of 0.9 lights the second one.
HeaderBar::HeaderBar (RigforgeAudioProcessor& p, juce::AudioProcessorValueTreeState& tree, AnchorCallback onSettings,
                      AnchorCallback onTools)
    : processor (p),
      parameters (tree),
      settingsCallback (std::move (onSettings)),
      toolsCallback (std::move (onTools)),
      loadModelButton ("Load NAM", juce::Colour (kPillColour), [this] { processor.showModelFileChooser(); }),
      tone3000Button ("Tone3000", juce::Colour (kPillColour), [this] { showTone3000Menu(); }),
      loadCabButton ("Load Cab", juce::Colour (kPillColour), [this] { loadCab(); }),
      clearAllButton ("Clear All", juce::Colour (kPillColour), [this] { processor.resetRig(); refreshHeaderBar(); }),
      clearCabButton ("Clear Cab", juce::Colour (kPillColour), [this] { processor.clearCab(); refreshHeaderBar(); }),
      settingsButton (juce::CharPointer_UTF8 ("\xe2\x9a\x99"), juce::Colour (kPillColour),
                      [this] { if (settingsCallback) settingsCallback (&settingsButton); }),
      previousModelButton (juce::CharPointer_UTF8 (kPreviousArrow), juce::Colour (kPillColour), [this] { processor.stepModel (-1); refreshHeaderBar(); }),
      nextModelButton (juce::CharPointer_UTF8 (kNextArrow), juce::Colour (kPillColour), [this] { processor.stepModel (1); refreshHeaderBar(); }),
      previousCabButton (juce::CharPointer_UTF8 (kPreviousArrow), juce::Colour (kPillColour), [this] { processor.stepCabinet (-1); refreshHeaderBar(); }),
      nextCabButton (juce::CharPointer_UTF8 (kNextArrow), juce::Colour (kPillColour), [this] { processor.stepCabinet (1); refreshHeaderBar(); }),
      libraryButton ("Library", juce::Colour (kPillColour), [this] { if (onLibrary) onLibrary(); }),
      toolsButton (juce::CharPointer_UTF8 ("\xf0\x9f\x94\xa7"), juce::Colour (kPillColour),
                   [this] { if (toolsCallback) toolsCallback (&toolsButton); }),
      bbFirstToggle (juce::CharPointer_UTF8 ("BB\xe2\x86\x92KL"), juce::Colour (kDriveOrderColour),
                     [this] { processor.setParameterValue (ParamIDs::driveOrder, 0.0f); },
                     [this] { return juce::roundToInt (parameters.getRawParameterValue (ParamIDs::driveOrder)->load()) == 0; }),
      klFirstToggle (juce::CharPointer_UTF8 ("KL\xe2\x86\x92" "BB"), juce::Colour (kDriveOrderColour),
                     [this] { processor.setParameterValue (ParamIDs::driveOrder, 1.0f); },
                     [this] { return juce::roundToInt (parameters.getRawParameterValue (ParamIDs::driveOrder)->load()) == 1; }),
      inputKnob (juce::Colour (0xffb56b54), juce::Colours::transparentBlack),
      outputKnob (juce::Colour (0xfff2b8a0), juce::Colours::transparentBlack)
{
    // Only the visible pills are added here; toolsButton and the drive-order toggles are added
    // hidden by setUpHiddenChildren.
    for (auto* button : { &loadModelButton, &tone3000Button, &loadCabButton, &clearAllButton, &clearCabButton, &settingsButton,
                          &previousModelButton, &nextModelButton, &previousCabButton, &nextCabButton, &libraryButton })
        addAndMakeVisible (button);
    previousModelButton.setTooltip ("Previous model in this folder");
    nextModelButton.setTooltip ("Next model in this folder");
    previousCabButton.setTooltip ("Previous cabinet in this folder");
    nextCabButton.setTooltip ("Next cabinet in this folder");
    libraryButton.setTooltip ("Every model and impulse response on this computer");
    // refreshHeaderBar runs after every child is set up, so it fills labels and boxes that already
    // exist, and the timer starts only after that first read.
    setUpLabels();
    setUpBoxes();
    setUpHiddenChildren();
    connectTone3000Login();
    refreshHeaderBar();
    startTimer (kRefreshIntervalMs);
}

HeaderBar::~HeaderBar()
{
    // The timer is stopped first so no refresh can run while the Tone3000 connection is being
    // taken down.
    stopTimer();
    disconnectTone3000();
}

void HeaderBar::setUpLabels()
{
    styleLabel (modelLabel, 14.0f, true, 0xffcdd7eb, juce::Justification::centredLeft);
    styleLabel (calibrationLabel, 12.5f, true, kCalibrationOn, juce::Justification::centredLeft);
    styleLabel (cabLabel, 14.0f, true, 0xffafbeda, juce::Justification::centredLeft);
    styleLabel (debugLabel, 11.0f, true, 0xff66c6ff, juce::Justification::centredLeft);
    styleLabel (statusLabel, 11.0f, true, 0xff96a2b9, juce::Justification::centredLeft);
    // Lets the status text shrink horizontally before it is cut.
    statusLabel.setMinimumHorizontalScale (kStatusMinimumScale);
    styleLabel (cabTypeLabel, 12.5f, false, 0xff96a2b9, juce::Justification::centredRight);
    cabTypeLabel.setText ("Cab Type", juce::dontSendNotification);
    // A label drops the leading space of " | Cal ...", so its left margin keeps that space.
    const int spaceWidth = calibrationLabel.getFont().getStringWidth (" ");
    calibrationLabel.setBorderSize ({ 1, 5 + spaceWidth, 1, 5 });
    // The calibration label takes clicks so that its tooltip shows.
    calibrationLabel.setInterceptsMouseClicks (true, false);

    for (auto* label : { &modelLabel, &cabLabel, &cabTypeLabel, &statusLabel })
        addAndMakeVisible (label);
    // Added hidden; layoutInfoArea later shows the calibration and debug labels only when they
    // have text.
    addChildComponent (calibrationLabel);
    addChildComponent (debugLabel);
    addChildComponent (badge);
}

void HeaderBar::setUpBoxes()
{
    // Item ids 1 to 3 map to cab modes 0 to 2 in the onChange below.
    cabTypeBox.addItem ("None", 1);
    cabTypeBox.addItem ("IR", 2);
    cabTypeBox.addItem ("NAM", 3);
    cabTypeBox.onChange = [this] {
        const int id = cabTypeBox.getSelectedId();
        // Ignored while refreshing is set, and for id 0, which means nothing is selected.
        if (! refreshing && id >= 1 && id <= 3)
            processor.setCabMode (id - 1);
    };
    addAndMakeVisible (cabTypeBox);
}

void HeaderBar::setUpHiddenChildren()
{
    sceneBox.onChange = [this] {
        // Scene ids start at 1, so id n applies scene n - 1; the box is then refreshed from the
        // processor.
        if (refreshing || sceneBox.getSelectedId() < 1)
            return;
        processor.applyScene (sceneBox.getSelectedId() - 1);
        refreshSceneBox();
    };
    // These knobs stay bound to the input and output parameters even though the header bar never
    // shows them.
    inputAttachment = std::make_unique<juce::AudioProcessorValueTreeState::SliderAttachment> (parameters, ParamIDs::input, inputKnob);
    outputAttachment = std::make_unique<juce::AudioProcessorValueTreeState::SliderAttachment> (parameters, ParamIDs::output, outputKnob);
    sceneCaption.setText ("SCENE", juce::dontSendNotification);
    orderCaption.setText ("ORDER", juce::dontSendNotification);
    inCaption.setText ("IN", juce::dontSendNotification);
    outCaption.setText ("OUT", juce::dontSendNotification);

    // Added without being made visible; resized also gives each of them empty bounds.
    for (auto* child : std::initializer_list<juce::Component*> { &sceneBox, &toolsButton, &bbFirstToggle, &klFirstToggle, &inputKnob,
                                                                  &outputKnob, &sceneCaption, &orderCaption, &inCaption, &outCaption })
        addChildComponent (child);
}

void HeaderBar::loadCab()
{
    int mode = cabModeNone;
    {
        // The cab mode is copied under the state lock in its own scope, so the lock is released
        // before a file chooser opens or the status is set.
        auto& state = processor.getRigState();
        const StateLock::ScopedLockType lock (state.stateLock);
        mode = state.assets.cabMode;
    }
    if (mode == cabModeIr)
        processor.showIrFileChooser();
    else if (mode == cabModeNam)
        processor.showCabNamFileChooser();
    else
        processor.setStatusMessage ("Choose Cab Type IR or NAM before loading a cab.");
    refreshHeaderBar();
}

void HeaderBar::setInfoAreaRight (int x)
{
    infoAreaRight = x;
    // Lays out again at once, because the information area's width depends on this edge.
    resized();
}

void HeaderBar::paint (juce::Graphics& g)
{
    g.setColour (juce::Colour (0xff14171f));
    g.fillRoundedRectangle (getLocalBounds().toFloat(), 6.0f);
    // Inset by half a pixel so the 1-pixel outline stays inside; jmax keeps the size from going
    // negative when the bar has no size.
    const auto outline = juce::Rectangle<float> (0.5f, 0.5f, juce::jmax (0.0f, (float) getWidth() - 1.0f),
                                                 juce::jmax (0.0f, (float) getHeight() - 1.0f));
    g.setColour (juce::Colour (0xb2323a4e));
    g.drawRoundedRectangle (outline, 6.0f, 1.0f);
}

void HeaderBar::resized()
{
    const auto l = computeHeaderBarLayout (getWidth(), getHeight(), infoAreaRight);
    loadModelButton.setBounds (l.loadModel);
    tone3000Button.setBounds (l.tone3000);
    loadCabButton.setBounds (l.loadCab);
    clearCabButton.setBounds (l.clearCab);
    clearAllButton.setBounds (l.clearAll);
    cabTypeLabel.setBounds (l.cabTypeLabel);
    settingsButton.setBounds (l.settings);
    libraryButton.setBounds (l.library);
    previousModelButton.setBounds (l.previousModel);
    nextModelButton.setBounds (l.nextModel);
    previousCabButton.setBounds (l.previousCab);
    nextCabButton.setBounds (l.nextCab);
    infoArea = l.info;
    cabLabel.setBounds (l.cabLabel);
    cabTypeBox.setBounds (l.cabTypeBox);
    debugLabel.setBounds (l.debugLabel);
    // The status label takes the same rectangle as the debug label; the debug label shows only
    // when debugLine is not empty.
    statusLabel.setBounds (l.debugLabel);

    // Hidden children get empty bounds, so they occupy no space.
    for (auto* child : std::initializer_list<juce::Component*> { &sceneBox, &toolsButton, &bbFirstToggle, &klFirstToggle, &inputKnob,
                                                                  &outputKnob, &sceneCaption, &orderCaption, &inCaption, &outCaption })
        child->setBounds ({});
    // Runs last because it reads infoArea and the cab and debug label widths set above.
    layoutInfoArea();
}

void HeaderBar::layoutInfoArea()
{
    // The badge text, calibration text and model name share infoArea; the helper returns their
    // rectangles and the texts to show, which can differ from the full ones.
    const auto info = rigforge::layoutInfoArea ({ infoArea, badge.getText(), calibrationText, modelName,
                                                  HeaderStatusBadge::badgeFont(), modelLabel.getFont() });
    badge.setBounds (info.badge);
    modelLabel.setBounds (info.model);
    modelLabel.setText (info.modelText, juce::dontSendNotification);
    calibrationLabel.setBounds (info.calibration);
    calibrationLabel.setText (info.calibrationText, juce::dontSendNotification);
    // The calibration label is hidden when there is no calibration text.
    calibrationLabel.setVisible (calibrationText.isNotEmpty());

    // Keeps 20 px spare: a 150-pixel label fits 130 px of text, and a label 20 px wide or narrower
    // fits none.
    const int cabRoom = juce::jmax (cabLabel.getWidth(), 20) - 20;
    cabLabel.setText (fitTextWithEllipsis (cabinetText, cabRoom, cabLabel.getFont()), juce::dontSendNotification);
    // Keeps 4 px spare, so a 200-pixel label fits 196 px of text; a label narrower than 5 px fits
    // none.
    const int debugRoom = debugLabel.getWidth() >= 5 ? debugLabel.getWidth() - 4 : 0;
    debugLabel.setText (fitTextWithEllipsis (debugLine, debugRoom, debugLabel.getFont()), juce::dontSendNotification);
    debugLabel.setVisible (debugLine.isNotEmpty());
}
} // namespace rigforge
