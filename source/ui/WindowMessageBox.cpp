/*
 * Builds JUCE alert windows in the window's dark colours. Each box is a WindowAlert that holds the
 * shared MessageBoxLook through a SharedResourcePointer, so one look and feel exists while any box
 * is alive and goes with the last one. makeWindowMessageBox returns an unshown box with a single
 * OK button. showWindowMessageBox makes such a box, enters it into an asynchronous modal state and
 * hands its ownership to JUCE's modal handling.
 */
#include "ui/WindowMessageBox.h"

#include "ui/NAMLookAndFeel.h"
#include "ui/ThemePalette.h"

namespace rigforge
{
namespace
{
const juce::Colour kBoxBackground { 0xff1c202a };
// The buttons are the window's secondary buttons ("Open Settings").
const juce::Colour kButton { 0xff2d3448 }, kButtonOn { 0xff374058 };
const juce::Colour kButtonText { 0xffb4c3dc }, kButtonTextOn { 0xffc8d7f0 };

/** One look and feel for all open boxes, alive while any box is. */
struct MessageBoxLook
{
    MessageBoxLook()
    {
        // The window colours go in first, so the setColour calls below win for any id that
        // applyWindowColours also sets.
        applyWindowColours (lookAndFeel);
        lookAndFeel.setColour (juce::AlertWindow::backgroundColourId, kBoxBackground);
        lookAndFeel.setColour (juce::AlertWindow::textColourId, palette::textPrimary);
        lookAndFeel.setColour (juce::AlertWindow::outlineColourId, palette::outline);
        lookAndFeel.setColour (juce::TextButton::buttonColourId, kButton);
        lookAndFeel.setColour (juce::TextButton::buttonOnColourId, kButtonOn);
        lookAndFeel.setColour (juce::TextButton::textColourOffId, kButtonText);
        lookAndFeel.setColour (juce::TextButton::textColourOnId, kButtonTextOn);
        lookAndFeel.setColour (juce::ComboBox::outlineColourId, palette::outline);
    }

    NAMLookAndFeel lookAndFeel;
};

class WindowAlert : public juce::AlertWindow
{
public:
    WindowAlert (juce::MessageBoxIconType icon, const juce::String& boxTitle, const juce::String& messageText, juce::Component* associated)
        : juce::AlertWindow (boxTitle, messageText, icon, associated)
    {
        setLookAndFeel (&look->lookAndFeel);
        // The button returns 1 and is bound to both Return and Escape, so either key dismisses the
        // box with the same result.
        addButton ("OK", 1, juce::KeyPress (juce::KeyPress::returnKey), juce::KeyPress (juce::KeyPress::escapeKey));
    }

    ~WindowAlert() override
    {
        // The look outlives every box that uses it.
        setLookAndFeel (nullptr);
    }

private:
    // The first box constructed creates the look, and later boxes share it. The look is built
    // before the constructor body runs and is destroyed after the destructor body has detached
    // from it.
    juce::SharedResourcePointer<MessageBoxLook> look;
};
} // namespace

std::unique_ptr<juce::AlertWindow> makeWindowMessageBox (juce::MessageBoxIconType icon, const juce::String& title,
                                                         const juce::String& text, juce::Component* associated)
{
    return std::make_unique<WindowAlert> (icon, title, text, associated);
}

void showWindowMessageBox (juce::MessageBoxIconType icon, const juce::String& title, const juce::String& text,
                           juce::Component* associated)
{
    auto box = makeWindowMessageBox (icon, title, text, associated);
    // With no callback and deleteWhenDismissed set, JUCE deletes the box itself when it is
    // dismissed.
    box->enterModalState (true, nullptr, true);
    // Ownership now belongs to the modal state, so the unique_ptr must give up the box rather than
    // delete it on return.
    box.release();
}
} // namespace rigforge
