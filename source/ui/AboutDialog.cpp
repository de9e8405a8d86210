/*
 * Builds and shows the About box: a fixed-size component that paints a vertical gradient with the
 * name, version and credits, and holds a pill button whose click calls closeDialog.
 * showAboutDialog wraps a new component in an asynchronously launched dialog window that owns it.
 * closeDialog finds that window among the component's parents to end it, and does nothing when the
 * component is not inside one.
 */
#include "ui/AboutDialog.h"

namespace rigforge
{
namespace
{
constexpr juce::uint32 kTopColour = 0xff1e2331;
constexpr juce::uint32 kBottomColour = 0xff12161f;
constexpr juce::uint32 kWindowBackground = 0xff10141c;
constexpr juce::uint32 kClosePillColour = 0xff8a9abb;
constexpr int kCloseSize = 36, kCloseRight = 18, kCloseTop = 16;
} // namespace

// The pill's callback captures this; the button is a member, so it cannot outlive the component it
// calls back into.
AboutDialogComponent::AboutDialogComponent()
    : closeButton (juce::CharPointer_UTF8 ("\xc3\x97"), juce::Colour (kClosePillColour), [this] { closeDialog(); })
{
    addAndMakeVisible (closeButton);
    setSize (kWidth, kHeight);
}

juce::Rectangle<int> AboutDialogComponent::closeButtonBounds (juce::Rectangle<int> area)
{
    // Pins the button to the top right, but never past the left or top edge. In the 660 × 408 box
    // it lands at (606, 16); in a box 40 px high, y becomes max(0, min(16, 4)) = 4.
    const int x = juce::jmax (area.getX(), area.getRight() - kCloseRight - kCloseSize);
    const int y = juce::jmax (area.getY(), juce::jmin (area.getY() + kCloseTop, area.getBottom() - kCloseSize));
    return { x, y, kCloseSize, kCloseSize };
}

juce::String AboutDialogComponent::versionText()
{
    // The project's one version: CMake's project version, which JUCE passes on to every format.
    return juce::String ("Version ") + JucePlugin_VersionString;
}

void AboutDialogComponent::closeDialog()
{
    // This is null when the component is not inside a DialogWindow, and then the call does
    // nothing.
    if (auto* window = findParentComponentOfClass<juce::DialogWindow>())
    {
        window->exitModalState (0);
        window->setVisible (false);
    }
}

void AboutDialogComponent::resized()
{
    closeButton.setBounds (closeButtonBounds (getLocalBounds()));
}

void AboutDialogComponent::paint (juce::Graphics& g)
{
    const auto area = getLocalBounds().toFloat();
    // A vertical gradient: both points share x = 0, running from the top colour at y = 0 to the
    // bottom colour at the bottom edge.
    g.setGradientFill (juce::ColourGradient (juce::Colour (kTopColour), 0.0f, 0.0f, juce::Colour (kBottomColour), 0.0f, area.getBottom(), false));
    g.fillAll();

    // The text column is inset 40 px at the sides and 48 px at the top and bottom. The title,
    // version, a 28 px gap and the credits are taken off its top in that order.
    auto text = getLocalBounds().reduced (40, 48);
    g.setColour (juce::Colour (0xffe8eef8));
    g.setFont (juce::Font (40.0f, juce::Font::bold));
    g.drawText ("Rigforge", text.removeFromTop (52), juce::Justification::centredLeft, true);
    g.setColour (juce::Colour (0xff9fb0cc));
    g.setFont (juce::Font (17.0f));
    g.drawText (versionText(), text.removeFromTop (30), juce::Justification::centredLeft, true);
    text.removeFromTop (28);
    g.setColour (juce::Colour (0xffc4cfe2));
    g.setFont (juce::Font (15.0f));
    // At most 3 lines; drawFittedText squeezes or truncates text that does not fit the 60 px band.
    g.drawFittedText ("A guitar rig built around neural amplifier models.\nDesigned and written by the Rigforge team.",
                      text.removeFromTop (60), juce::Justification::topLeft, 3);
}

juce::DialogWindow* showAboutDialog (juce::Component* mainWindow)
{
    juce::DialogWindow::LaunchOptions options;
    options.content.setOwned (new AboutDialogComponent());
    options.dialogTitle = "About Rigforge";
    options.dialogBackgroundColour = juce::Colour (kWindowBackground);
    options.escapeKeyTriggersCloseButton = true;
    options.useNativeTitleBar = false;
    options.resizable = false;
    // A null mainWindow is allowed and leaves no component to centre around.
    options.componentToCentreAround = mainWindow != nullptr ? mainWindow->getTopLevelComponent() : nullptr;
    // The box closes with its own "×" (and Escape); a second close button in the title bar
    // would only repeat it.
    auto* window = options.launchAsync();
    // The result is checked before the title-bar buttons are removed, so a null window is simply
    // returned.
    if (window != nullptr)
        window->setTitleBarButtonsRequired (0, false);
    return window;
}
} // namespace rigforge
