#pragma once

// The window's typeface, built into the binary, so that the application, the plug-ins and the
// snapshots draw the same glyphs on every machine: JUCE would otherwise take the first face of
// its own list that happens to be installed (Liberation Sans on a desktop, which has no "⚙").

#include <juce_gui_basics/juce_gui_basics.h>

namespace rigforge
{
/** The embedded face: DejaVu Sans, or DejaVu Sans Bold. */
juce::Typeface::Ptr windowTypeface (bool bold);

/** The embedded face for a font in the default sans-serif face; nullptr for any other face. */
juce::Typeface::Ptr windowTypefaceFor (const juce::Font& font);

/** JUCE asks only the default look and feel which typeface a font uses, whichever look and
    feel a component has. While one of these exists, the default look and feel is JUCE's own
    look with the embedded face; the window, its dialogs and the snapshot tool each hold one. */
class WindowFontScope
{
public:
    WindowFontScope();
    ~WindowFontScope();

private:
    struct Installer;
    juce::SharedResourcePointer<Installer> installer;

    JUCE_DECLARE_NON_COPYABLE (WindowFontScope)
};
} // namespace rigforge
