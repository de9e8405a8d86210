#pragma once

// Message boxes in the window's dark look: JUCE builds an alert window with the default look and
// feel whichever component it belongs to, so these boxes carry the window's own.

#include <memory>

#include <juce_gui_basics/juce_gui_basics.h>

namespace rigforge
{
/** A box with one "OK" button, not yet shown. It centres on `associated` when that is given. */
std::unique_ptr<juce::AlertWindow> makeWindowMessageBox (juce::MessageBoxIconType icon, const juce::String& title,
                                                         const juce::String& text, juce::Component* associated = nullptr);

/** Shows such a box asynchronously; it deletes itself when dismissed. */
void showWindowMessageBox (juce::MessageBoxIconType icon, const juce::String& title, const juce::String& text,
                           juce::Component* associated = nullptr);
} // namespace rigforge
