#pragma once

// The small windows the main window opens beside itself (MIDI Bindings, Library): a JUCE title
// bar in the window's own colours, and a close button that only hides them, so that their lists
// and settings survive until the editor goes.

#include <juce_gui_basics/juce_gui_basics.h>

namespace rigforge
{
/** The colours every tool window's list shares: its background, every other row, its pills. */
inline constexpr juce::uint32 kToolWindowBackground = 0xff10141c;
inline constexpr juce::uint32 kToolWindowStripe = 0xff161c29;
inline constexpr juce::uint32 kToolWindowPill = 0xff8a9abb;

class ToolWindow : public juce::DocumentWindow
{
public:
    /** Takes ownership of `content`, which sets the window's size. */
    ToolWindow (const juce::String& title, juce::Colour background, juce::Component* content);

    void closeButtonPressed() override { setVisible (false); }

private:
    JUCE_DECLARE_NON_COPYABLE_WITH_LEAK_DETECTOR (ToolWindow)
};

/** Shows `window` centred on `mainWindow`'s top-level window and brings it to the front. It joins
    the desktop only if there is one, so that tests and the snapshot tool can show it without a
    display. */
void showToolWindow (juce::DocumentWindow& window, juce::Component* mainWindow);
} // namespace rigforge
