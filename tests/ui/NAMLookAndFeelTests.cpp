// The look and feel's drawing of JUCE's own controls, read back from rendered pixels.

#include <gtest/gtest.h>

#include "support/UiTestSupport.h"
#include "ui/NAMLookAndFeel.h"

namespace rigforge
{
namespace
{
// The theme palette, written out here as the independent reference.
const juce::Colour kComboBackground { 0xff141b2c };
// kOutline also appears brightened by 0.3 for a pressed combo box and at alpha 0x66 for a menu
// separator.
const juce::Colour kOutline { 0xff3a4a68 };
const juce::Colour kTextPrimary { 0xffc4d0e8 };
const juce::Colour kTextMuted { 0xff6e7d9e };
const juce::Colour kMenuBackground { 0xff0e1320 };
const juce::Colour kMenuHighlight { 0xff1e2d48 };
const juce::Colour kAccent { 0xff6ab8f5 };

// Every render here is at four times size, so a logical point (x, y) is read at pixel (4x, 4y).
constexpr float kScale = 4.0f;

// For example, (0.5, 14) rounds to pixel (2, 56).
juce::Point<int> scaled (float x, float y)
{
    return { juce::roundToInt (x * kScale), juce::roundToInt (y * kScale) };
}

juce::Colour pixelAt (const juce::Image& image, juce::Point<int> p)
{
    return image.getPixelAt (p.x, p.y);
}

TEST (NAMLookAndFeelToggle, LedIsLitRedWhenOnAndARingWhenOff)
{
    NAMLookAndFeel lookAndFeel;
    juce::ToggleButton button ("Debug logging");
    button.setLookAndFeel (&lookAndFeel);
    button.setBounds (0, 0, 160, 30);

    // d = 2 min(6, 0.33 x 30) = 12: the LED spans (4, 9, 12, 12).
    EXPECT_FLOAT_EQ (NAMLookAndFeel::ledDiameter (30), 12.0f);
    // For a height of 12, 0.33 × 12 = 3.96 is below 6, so d = 2 × 3.96 = 7.92.
    EXPECT_FLOAT_EQ (NAMLookAndFeel::ledDiameter (12), 7.92f);

    button.setToggleState (true, juce::dontSendNotification);
    auto image = test::renderComponent (button, kScale);
    // (10, 15) is the centre of the LED's (4, 9, 12, 12) box.
    EXPECT_TRUE (test::isNear (pixelAt (image, scaled (10.0f, 15.0f)), juce::Colour (0xffff4a4a)));

    button.setToggleState (false, juce::dontSendNotification);
    image = test::renderComponent (button, kScale);
    // When off, nothing is drawn at the centre and the render stays transparent there.
    EXPECT_EQ (pixelAt (image, scaled (10.0f, 15.0f)).getAlpha(), 0);
    // x = 4 is the LED's left edge, where the ring is drawn. The tolerance of 4 allows for
    // antialiasing.
    EXPECT_TRUE (test::isNear (pixelAt (image, scaled (4.0f, 15.0f)), kOutline, 4));
    button.setLookAndFeel (nullptr);
}

TEST (NAMLookAndFeelToggle, TextIsBrightWhenOnAndGreyWhenOff)
{
    NAMLookAndFeel lookAndFeel;
    juce::ToggleButton button ("Debug logging");
    // No setLookAndFeel: drawToggleButton is called directly on the look and feel below.
    button.setBounds (0, 0, 160, 30);
    const auto textColour = [&] (bool on)
    {
        button.setToggleState (on, juce::dontSendNotification);
        // A black fill lets mostDifferentPixel find the glyphs against black.
        const auto image = test::renderDrawing (160, 30, kScale, [&] (juce::Graphics& g)
                                                { g.fillAll (juce::Colours::black);
                                                  lookAndFeel.drawToggleButton (g, button, false, false); });
        // The text starts at d + 9 = 21.
        return test::mostDifferentPixel (image, { (int) (21 * kScale), 0, (int) (130 * kScale), (int) (30 * kScale) },
                                         juce::Colours::black);
    };
    // A tolerance of 6 allows for glyph antialiasing.
    EXPECT_TRUE (test::isNear (textColour (true), juce::Colour (0xffdde5f6), 6));
    EXPECT_TRUE (test::isNear (textColour (false), juce::Colour (0xff7080a0), 6));
}

// Draws a 120 × 28 box with its button area at (92, 0, 28, 28).
juce::Image renderCombo (bool isButtonDown)
{
    NAMLookAndFeel lookAndFeel;
    juce::ComboBox box;
    box.setBounds (0, 0, 120, 28);
    return test::renderDrawing (120, 28, kScale, [&] (juce::Graphics& g)
                                { lookAndFeel.drawComboBox (g, 120, 28, isButtonDown, 92, 0, 28, 28, box); });
}

TEST (NAMLookAndFeelCombo, ArrowAndOutlineChangeWhilePressed)
{
    // Button area (92, 0, 28, 28): the chevron's centre is (106, 13), its left arm runs from
    // (102, 11) to (106, 15), through (104, 13).
    const auto up = renderCombo (false);
    const auto down = renderCombo (true);
    EXPECT_TRUE (test::isNear (pixelAt (up, scaled (104.0f, 13.0f)), kTextMuted));
    EXPECT_TRUE (test::isNear (pixelAt (down, scaled (104.0f, 13.0f)), kTextPrimary));
    // The colour helper must give the same colour as the rendered chevron.
    EXPECT_EQ (NAMLookAndFeel::comboArrowColour (false), kTextMuted);
    EXPECT_EQ (NAMLookAndFeel::comboArrowColour (true), kTextPrimary);

    // The outline (0..1 at the left edge) and the fill inside it.
    EXPECT_TRUE (test::isNear (pixelAt (up, scaled (0.5f, 14.0f)), kOutline));
    // While pressed, the outline is kOutline brightened by 0.3.
    EXPECT_TRUE (test::isNear (pixelAt (down, scaled (0.5f, 14.0f)), kOutline.brighter (0.3f)));
    // x = 40 lies inside the outline and left of the button area.
    EXPECT_TRUE (test::isNear (pixelAt (up, scaled (40.0f, 14.0f)), kComboBackground));
}

TEST (NAMLookAndFeelCombo, FontsBorderAndTextPlacement)
{
    NAMLookAndFeel lookAndFeel;
    juce::ComboBox box;
    box.setBounds (0, 0, 150, 28);
    juce::Label label;
    lookAndFeel.positionComboBoxText (box, label);
    // In a 150 × 28 box the label is inset 7 on the left and 1 at top and bottom, leaving 21 on
    // the right for the arrow.
    EXPECT_EQ (label.getBounds(), juce::Rectangle<int> (7, 1, 122, 26));
    EXPECT_FLOAT_EQ (label.getFont().getHeight(), 14.0f);
    EXPECT_EQ (label.findColour (juce::Label::textColourId), kTextPrimary);

    EXPECT_FLOAT_EQ (lookAndFeel.getComboBoxFont (box).getHeight(), 14.0f);
    // The menu font, at 14.5 and not bold, differs from the combo's 14.
    EXPECT_FLOAT_EQ (lookAndFeel.getPopupMenuFont().getHeight(), 14.5f);
    EXPECT_FALSE (lookAndFeel.getPopupMenuFont().isBold());
    EXPECT_EQ (lookAndFeel.getPopupMenuBorderSize(), 5);
}

// Draws one 200 × 24 item labelled "Menu Item" with the given states.
juce::Image renderMenuItem (bool isActive, bool isHighlighted, bool isTicked, bool isSeparator = false)
{
    NAMLookAndFeel lookAndFeel;
    // Items are drawn over the menu's own background.
    return test::renderDrawing (200, 24, kScale, [&] (juce::Graphics& g)
                                { g.fillAll (kMenuBackground);
                                  lookAndFeel.drawPopupMenuItem (g, { 0, 0, 200, 24 }, isSeparator, isActive, isHighlighted,
                                                                 isTicked, false, "Menu Item", {}, nullptr, nullptr); });
}

// The search covers logical x from 18 to 108 and y from 3 to 21.
juce::Colour textColourOf (const juce::Image& image, juce::Colour background)
{
    // The glyphs lie right of the text start (16 px in at most), inside the highlight.
    return test::mostDifferentPixel (image, { juce::roundToInt (18 * kScale), juce::roundToInt (3 * kScale),
                                              juce::roundToInt (90 * kScale), juce::roundToInt (18 * kScale) },
                                     background);
}

TEST (NAMLookAndFeelMenu, TickedItemIsInTheAccentEvenWhenHighlighted)
{
    const auto image = renderMenuItem (true, true, true);
    // (100, 2) lies near the top and right of the text, so it shows only the highlight fill.
    EXPECT_TRUE (test::isNear (pixelAt (image, scaled (100.0f, 2.0f)), kMenuHighlight));
    EXPECT_TRUE (test::isNear (pixelAt (image, scaled (8.0f, 12.0f)), kAccent)); // the 6 x 6 dot at x = 5
    EXPECT_TRUE (test::isNear (textColourOf (image, kMenuHighlight), kAccent, 6));
}

TEST (NAMLookAndFeelMenu, TextColourFollowsTheItemState)
{
    // Each case pairs an item state with its text colour and says whether the highlight fill is
    // drawn.
    struct Case
    {
        bool active, highlighted, ticked;
        juce::Colour text;
        bool hasHighlight;
    };
    // Highlighted gives white over the highlight, plain active gives the primary text colour,
    // inactive gives muted, and ticked gives the accent.
    const Case cases[] = {
        { true, true, false, juce::Colours::white, true },
        { true, false, false, kTextPrimary, false },
        { false, false, false, kTextMuted, false },
        { true, false, true, kAccent, false },
    };
    for (const auto& c : cases)
    {
        // The expected colour's string names which case failed.
        SCOPED_TRACE (c.text.toString());
        EXPECT_EQ (NAMLookAndFeel::menuItemTextColour (c.active, c.highlighted, c.ticked), c.text);
        const auto image = renderMenuItem (c.active, c.highlighted, c.ticked);
        const auto background = c.hasHighlight ? kMenuHighlight : kMenuBackground;
        EXPECT_TRUE (test::isNear (pixelAt (image, scaled (100.0f, 2.0f)), background));
        EXPECT_TRUE (test::isNear (textColourOf (image, background), c.text, 6));
    }
}

TEST (NAMLookAndFeelMenu, AnItemWithASubmenuShowsAnArrowAtItsRight)
{
    NAMLookAndFeel lookAndFeel;
    const auto render = [&lookAndFeel] (bool hasSubMenu) {
        return test::renderDrawing (200, 24, kScale, [&] (juce::Graphics& g) {
            g.fillAll (kMenuBackground);
            lookAndFeel.drawPopupMenuItem (g, { 0, 0, 200, 24 }, false, true, false, false, hasSubMenu, "MIDI", {}, nullptr, nullptr);
        });
    };
    // The last 20 logical pixels of the item, from x = 180 to 200.
    const juce::Rectangle<int> rightEnd (juce::roundToInt (180 * kScale), 0, juce::roundToInt (20 * kScale), juce::roundToInt (24 * kScale));
    // A wide tolerance of 24, since the arrow's thin strokes are antialiased.
    EXPECT_TRUE (test::isNear (test::mostDifferentPixel (render (true), rightEnd, kMenuBackground), kTextPrimary, 24));
    // Without a submenu, the most different pixel there is still the background, so nothing is
    // drawn.
    EXPECT_TRUE (test::isNear (test::mostDifferentPixel (render (false), rightEnd, kMenuBackground), kMenuBackground, 2));
}

TEST (NAMLookAndFeelMenu, SeparatorAndBackground)
{
    const auto separator = renderMenuItem (true, false, false, true);
    // The separator line is kOutline at alpha 0x66 over the menu background.
    const auto line = kMenuBackground.overlaidWith (kOutline.withAlpha ((juce::uint8) 0x66));
    EXPECT_TRUE (test::isNear (pixelAt (separator, scaled (100.0f, 12.0f)), line));
    // At x = 5 and x = 196 there is only background, so the line is inset from both ends.
    EXPECT_TRUE (test::isNear (pixelAt (separator, scaled (5.0f, 12.0f)), kMenuBackground));
    EXPECT_TRUE (test::isNear (pixelAt (separator, scaled (196.0f, 12.0f)), kMenuBackground));

    NAMLookAndFeel lookAndFeel;
    // Rendered at scale 1, so the pixels are read without scaled().
    const auto background = test::renderDrawing (100, 60, 1.0f, [&] (juce::Graphics& g)
                                                 { lookAndFeel.drawPopupMenuBackground (g, 100, 60); });
    EXPECT_TRUE (test::isNear (background.getPixelAt (50, 30), kMenuBackground));
    EXPECT_EQ (background.getPixelAt (0, 0).getAlpha(), 0); // rounded corner
}

TEST (NAMLookAndFeelFader, VerticalFaderDrawsTrackBarAndThumb)
{
    NAMLookAndFeel lookAndFeel;
    juce::Slider slider (juce::Slider::LinearVertical, juce::Slider::NoTextBox);
    // Colours that appear nowhere in the theme, so each part of the drawing can be told apart.
    const juce::Colour track (0xff000080), thumb (0xffff0000);
    slider.setColour (juce::Slider::trackColourId, track);
    slider.setColour (juce::Slider::thumbColourId, thumb);
    // Only sliderPos varies; the min and max positions stay 0.
    const auto render = [&] (float sliderPos)
    {
        return test::renderDrawing (40, 100, 1.0f, [&] (juce::Graphics& g)
                                    { lookAndFeel.drawLinearSlider (g, 0, 0, 40, 100, sliderPos, 0.0f, 0.0f,
                                                                    juce::Slider::LinearVertical, slider); });
    };

    // Track 5 wide around x = 20, centre at y = 50. Above the centre the bar is the thumb colour.
    const auto above = render (20.0f);
    // With the thumb at y = 20, the bar between it and the centre at 50 (here y = 35) is the thumb
    // colour.
    EXPECT_TRUE (test::isNear (above.getPixelAt (20, 35), thumb));
    EXPECT_TRUE (test::isNear (above.getPixelAt (20, 80), track));
    // (12, 18) lies inside the 22 × 9 thumb around (20, 20), which spans x 9 to 31. Its fill is a
    // fixed colour, not thumbColourId.
    EXPECT_TRUE (test::isNear (above.getPixelAt (12, 18), juce::Colour (0xffccd8ee))); // the 22 x 9 thumb

    // Below the centre it is the thumb colour at alpha 0xa6 over the track.
    const auto below = render (80.0f);
    // With the thumb at 80, the bar from the centre at 50 down to it (here y = 65) is translucent
    // over the track.
    EXPECT_TRUE (test::isNear (below.getPixelAt (20, 65), track.overlaidWith (thumb.withAlpha ((juce::uint8) 0xa6))));
    // Above the centre, a thumb below it leaves plain track.
    EXPECT_TRUE (test::isNear (below.getPixelAt (20, 35), track));
}

TEST (NAMLookAndFeelColours, WindowColourIdsAreSet)
{
    NAMLookAndFeel lookAndFeel;
    applyWindowColours (lookAndFeel);
    // Each id paired with the ARGB value that applyWindowColours must set.
    const std::pair<int, juce::uint32> cases[] = {
        { juce::ComboBox::backgroundColourId, 0xff141b2c },
        { juce::ComboBox::outlineColourId, 0xff3a4a68 },
        { juce::ComboBox::textColourId, 0xffc4d0e8 },
        { juce::ComboBox::arrowColourId, 0xff6e7d9e },
        { juce::ComboBox::focusedOutlineColourId, 0xff6ab8f5 },
        { juce::PopupMenu::backgroundColourId, 0xff0e1320 },
        { juce::PopupMenu::textColourId, 0xffc4d0e8 },
        { juce::PopupMenu::highlightedBackgroundColourId, 0xff1e2d48 },
        { juce::PopupMenu::highlightedTextColourId, 0xffffffff },
        { juce::Slider::trackColourId, 0xff131722 },
        { juce::Slider::thumbColourId, 0xffb8c8e0 },
        { juce::Slider::backgroundColourId, 0xff131722 },
    };
    // Printed in hex so a failure names the colour id.
    for (const auto& [id, argb] : cases)
        EXPECT_EQ (lookAndFeel.findColour (id).getARGB(), argb) << std::hex << id;
}
} // namespace
} // namespace rigforge
