#pragma once

// The About box: the product name, its version and the credits on a dark card, with a "×" pill
// that closes the dialog window holding it.

#include <juce_gui_basics/juce_gui_basics.h>

#include "ui/HeaderPillButton.h"

namespace rigforge
{
class AboutDialogComponent : public juce::Component
{
public:
    static constexpr int kWidth = 660;
    static constexpr int kHeight = 408;

    AboutDialogComponent();

    /** The close pill: 36 x 36, 18 px from the right and 16 px from the top when there is room. */
    static juce::Rectangle<int> closeButtonBounds (juce::Rectangle<int> area);

    /** "Version " and the project's version, as the box shows it. */
    static juce::String versionText();

    HeaderPillButton& getCloseButton() noexcept { return closeButton; }
    /** Leaves the enclosing dialog window's modal state with result 0 and hides it. */
    void closeDialog();

    void paint (juce::Graphics&) override;
    void resized() override;

private:
    HeaderPillButton closeButton;

    JUCE_DECLARE_NON_COPYABLE_WITH_LEAK_DETECTOR (AboutDialogComponent)
};

/** Opens the About box, centred on `mainWindow`'s top-level window; returns its dialog window,
    which deletes itself when closed. */
juce::DialogWindow* showAboutDialog (juce::Component* mainWindow);
} // namespace rigforge
