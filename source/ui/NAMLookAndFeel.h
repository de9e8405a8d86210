#pragma once

// The window's dark pedalboard style for JUCE's own controls: toggle buttons drawn as LEDs,
// rounded popup menus, combo boxes and vertical faders.

#include <juce_gui_basics/juce_gui_basics.h>

namespace rigforge
{
class NAMLookAndFeel : public juce::LookAndFeel_V4
{
public:
    NAMLookAndFeel() = default;

    void drawToggleButton (juce::Graphics&, juce::ToggleButton&, bool shouldDrawButtonAsHighlighted,
                           bool shouldDrawButtonAsDown) override;

    void drawPopupMenuBackground (juce::Graphics&, int width, int height) override;
    void drawPopupMenuItem (juce::Graphics&, const juce::Rectangle<int>& area, bool isSeparator, bool isActive,
                            bool isHighlighted, bool isTicked, bool hasSubMenu, const juce::String& text,
                            const juce::String& shortcutKeyText, const juce::Drawable* icon,
                            const juce::Colour* textColour) override;
    juce::Font getPopupMenuFont() override;
    int getPopupMenuBorderSize() override;

    void drawComboBox (juce::Graphics&, int width, int height, bool isButtonDown, int buttonX, int buttonY,
                       int buttonW, int buttonH, juce::ComboBox&) override;
    juce::Font getComboBoxFont (juce::ComboBox&) override;
    void positionComboBoxText (juce::ComboBox&, juce::Label&) override;

    void drawLinearSlider (juce::Graphics&, int x, int y, int width, int height, float sliderPos, float minSliderPos,
                           float maxSliderPos, juce::Slider::SliderStyle, juce::Slider&) override;

    /** A centred label uses its whole width for the text: the window's small captions (EQ band
        names, dB read-outs) are laid out to the pixel, and JUCE's default 5-pixel side margins
        would make them squeeze their text. Other labels keep their own border. */
    juce::BorderSize<int> getLabelBorderSize (juce::Label&) override;

    /** The window's sans-serif text is drawn in the face built into the binary. */
    juce::Typeface::Ptr getTypefaceForFont (const juce::Font&) override;

    /** The LED's diameter for a toggle button of this height. */
    static float ledDiameter (int buttonHeight) noexcept;

    /** The colour of a popup menu item's text. */
    static juce::Colour menuItemTextColour (bool isActive, bool isHighlighted, bool isTicked) noexcept;

    /** The colour of the combo box's chevron. */
    static juce::Colour comboArrowColour (bool isButtonDown) noexcept;

private:
    void drawVerticalFader (juce::Graphics&, juce::Rectangle<float> track, float sliderPos, juce::Slider&);

    JUCE_DECLARE_NON_COPYABLE_WITH_LEAK_DETECTOR (NAMLookAndFeel)
};

/** Sets the colour IDs that the main window gives its look and feel: combo boxes, popup menus and
    sliders in the theme's colours. */
void applyWindowColours (juce::LookAndFeel& lookAndFeel);
} // namespace rigforge
