/*
 * Restyles JUCE's stock controls by overriding LookAndFeel_V4's drawing hooks. Toggle buttons
 * become an LED plus a label. Popup menus and their items sit on rounded backgrounds, with a dot
 * for ticked items and a triangle for submenus. Combo boxes become a rounded box with a stroked
 * chevron. Vertical linear sliders become a fader measured from the track's centre, while every
 * other slider style goes to the base class. The public static helpers (LED size, menu text
 * colour, chevron colour) hold the colour and size choices apart from the drawing.
 * applyWindowColours sets colour IDs on any look and feel, and drawVerticalFader reads its slider
 * track and thumb colours back through findColour.
 */
#include "ui/NAMLookAndFeel.h"

#include "ui/WindowTypeface.h"

#include "ui/ThemePalette.h"

namespace rigforge
{
namespace
{
// Toggle buttons: a red LED when on.
const juce::Colour kLedOnFill { 0xffff4a4a };
const juce::Colour kLedOnRing { 0xffff7070 };
const juce::Colour kToggleTextOn { 0xffdde5f6 };
const juce::Colour kToggleTextOff { 0xff7080a0 };
// The LED's left edge, in pixels from the button's left edge.
constexpr float kLedX = 4.0f;
constexpr float kToggleFontHeight = 13.0f;

// Popup menus.
constexpr float kMenuCornerRadius = 6.0f;
constexpr juce::uint8 kMenuOutlineAlpha = 0xd9;
constexpr juce::uint8 kMenuSeparatorAlpha = 0x66;
constexpr float kMenuFontHeight = 14.5f;
constexpr int kMenuBorderSize = 5;
constexpr int kSubmenuArrowWidth = 16;
constexpr float kTickDotSize = 6.0f;

// Combo boxes.
constexpr float kComboCornerRadius = 5.0f;
constexpr float kComboFontHeight = 14.0f;
constexpr float kChevronHalfWidth = 4.0f;
constexpr float kChevronHeight = 4.0f;

// Vertical faders.
constexpr float kTrackWidth = 5.0f;
constexpr juce::uint8 kBarBelowCentreAlpha = 0xa6;
constexpr float kThumbWidth = 22.0f;
constexpr float kThumbHeight = 9.0f;
const juce::Colour kThumbFill { 0xffccd8ee };
const juce::Colour kThumbOutline { 0xff384460 };
const juce::Colour kThumbGrip { 0xff4a5a78 };

// The colours the window sets on its look and feel besides the theme's.
const juce::Colour kWindowSliderTrack { 0xff131722 };
const juce::Colour kWindowSliderThumb { 0xffb8c8e0 };
const juce::Colour kWindowSliderBackground { 0xff131722 };
} // namespace

float NAMLookAndFeel::ledDiameter (int buttonHeight) noexcept
{
    // Gives a third of the height, capped at 6, then doubled, so the diameter is at most 12: a
    // 24-pixel button gets 2 × min(6, 7.92) = 12, and an 18-pixel button gets 2 × 5.94 = 11.88.
    return 2.0f * juce::jmin (6.0f, 0.33f * (float) buttonHeight);
}

void NAMLookAndFeel::drawToggleButton (juce::Graphics& g, juce::ToggleButton& button, bool, bool)
{
    const auto height = button.getHeight();
    const float d = ledDiameter (height);
    // Centres the LED vertically: for height 24 and d 12 it spans y 6 to 18.
    const juce::Rectangle<float> led (kLedX, ((float) height - d) * 0.5f, d, d);
    const bool on = button.getToggleState();

    // A lit LED is filled and given a thin ring. An unlit LED is drawn only as an outline in the
    // palette's outline colour.
    if (on)
    {
        g.setColour (kLedOnFill);
        g.fillEllipse (led);
        g.setColour (kLedOnRing);
        g.drawEllipse (led, 0.75f);
    }
    else
    {
        g.setColour (palette::outline);
        g.drawEllipse (led, 1.0f);
    }

    g.setColour (on ? kToggleTextOn : kToggleTextOff);
    g.setFont (juce::Font (kToggleFontHeight));
    // The text starts 9 pixels past the LED's diameter: with d 12 that is x 21, which leaves 5
    // pixels after the LED's right edge at 16. The width keeps a 2-pixel right margin, and
    // overlong text is cut with an ellipsis.
    const int textX = (int) (d + 9.0f);
    g.drawText (button.getButtonText(), juce::Rectangle<int> (textX, 0, button.getWidth() - 2 - textX, height),
                juce::Justification::centredLeft, true);
}

void NAMLookAndFeel::drawPopupMenuBackground (juce::Graphics& g, int width, int height)
{
    // Covers the whole menu window from the origin.
    const auto bounds = juce::Rectangle<int> (width, height).toFloat();
    g.setColour (palette::menuBackground);
    g.fillRoundedRectangle (bounds, kMenuCornerRadius);
    g.setColour (palette::outline.withAlpha (kMenuOutlineAlpha));
    // Insets the 1-pixel outline by half a pixel so the stroke lies inside the bounds and is not
    // half clipped at the edges.
    g.drawRoundedRectangle (bounds.reduced (0.5f), kMenuCornerRadius, 1.0f);
}

juce::Colour NAMLookAndFeel::menuItemTextColour (bool isActive, bool isHighlighted, bool isTicked) noexcept
{
    // Ticked is tested first, so a ticked item stays in the accent colour even when highlighted. A
    // highlighted item that is inactive falls through to the muted colour.
    if (isTicked)
        return palette::accent;
    if (isHighlighted && isActive)
        return juce::Colours::white;
    return isActive ? palette::textPrimary : palette::textMuted;
}

void NAMLookAndFeel::drawPopupMenuItem (juce::Graphics& g, const juce::Rectangle<int>& area, bool isSeparator,
                                        bool isActive, bool isHighlighted, bool isTicked, bool hasSubMenu, const juce::String& text,
                                        const juce::String&, const juce::Drawable*, const juce::Colour*)
{
    const auto bounds = area.toFloat();
    // A separator is only a 1-pixel line through the row's vertical centre, inset 8 pixels at each
    // side. Nothing else is drawn for it.
    if (isSeparator)
    {
        g.setColour (palette::outline.withAlpha (kMenuSeparatorAlpha));
        g.fillRect (juce::Rectangle<float> (bounds.getX() + 8.0f, bounds.getCentreY() - 0.5f,
                                            bounds.getWidth() - 16.0f, 1.0f));
        return;
    }

    // Only active items get the highlight, inset 3 pixels horizontally and 1 vertically.
    if (isHighlighted && isActive)
    {
        g.setColour (palette::menuHighlight);
        g.fillRoundedRectangle (bounds.reduced (3.0f, 1.0f), 4.0f);
    }

    // The tick is a 6-pixel dot from x 5 to 11. The text indent then grows from 8 to 16 to clear
    // it.
    if (isTicked)
    {
        g.setColour (palette::accent);
        g.fillEllipse (bounds.getX() + 5.0f, bounds.getCentreY() - kTickDotSize * 0.5f, kTickDotSize, kTickDotSize);
    }

    const int indent = isTicked ? 16 : 8;
    g.setColour (menuItemTextColour (isActive, isHighlighted, isTicked));
    g.setFont (getPopupMenuFont());
    // The shortcut text, icon and custom text colour arguments are not drawn.
    auto textArea = area.withTrimmedLeft (indent);
    if (hasSubMenu)
    {
        // The arrow that says the item opens a submenu.
        const auto arrow = textArea.removeFromRight (kSubmenuArrowWidth).toFloat().withSizeKeepingCentre (5.0f, 8.0f);
        juce::Path triangle;
        triangle.addTriangle (arrow.getTopLeft(), arrow.getBottomLeft(), { arrow.getRight(), arrow.getCentreY() });
        g.fillPath (triangle);
    }
    g.drawText (text, textArea, juce::Justification::centredLeft, true);
}

juce::Font NAMLookAndFeel::getPopupMenuFont()
{
    // drawPopupMenuItem draws with this font, and the base class measures item sizes with it, so
    // the drawn text and the item heights agree.
    return juce::Font (kMenuFontHeight);
}

int NAMLookAndFeel::getPopupMenuBorderSize()
{
    return kMenuBorderSize;
}

juce::Colour NAMLookAndFeel::comboArrowColour (bool isButtonDown) noexcept
{
    return isButtonDown ? palette::textPrimary : palette::textMuted;
}

void NAMLookAndFeel::drawComboBox (juce::Graphics& g, int width, int height, bool isButtonDown, int buttonX,
                                   int buttonY, int buttonW, int buttonH, juce::ComboBox&)
{
    const auto bounds = juce::Rectangle<int> (width, height).toFloat();
    g.setColour (palette::comboBackground);
    g.fillRoundedRectangle (bounds, kComboCornerRadius);
    // While the combo box is pressed, both the outline and the chevron are drawn brighter.
    g.setColour (isButtonDown ? palette::outline.brighter (0.3f) : palette::outline);
    g.drawRoundedRectangle (bounds.reduced (0.5f), kComboCornerRadius, 1.0f);

    // Centres the chevron in the button area, raised 1 pixel. With buttonX 80, buttonW 20, buttonY
    // 0 and buttonH 24, it runs from (86, 9) down to (90, 13) and back up to (94, 9).
    const float cx = (float) buttonX + (float) buttonW * 0.5f;
    const float cy = (float) buttonY + (float) buttonH * 0.5f - 1.0f;
    juce::Path chevron;
    chevron.startNewSubPath (cx - kChevronHalfWidth, cy - kChevronHeight * 0.5f);
    chevron.lineTo (cx, cy + kChevronHeight * 0.5f);
    chevron.lineTo (cx + kChevronHalfWidth, cy - kChevronHeight * 0.5f);
    g.setColour (comboArrowColour (isButtonDown));
    g.strokePath (chevron, juce::PathStrokeType (1.5f, juce::PathStrokeType::curved, juce::PathStrokeType::rounded));
}

juce::Font NAMLookAndFeel::getComboBoxFont (juce::ComboBox&)
{
    return juce::Font (kComboFontHeight);
}

void NAMLookAndFeel::positionComboBoxText (juce::ComboBox& box, juce::Label& label)
{
    // Insets the text 7 pixels on the left and 1 pixel at top and bottom. The label ends 21 pixels
    // short of the right edge, which leaves room for the chevron.
    label.setBounds (7, 1, box.getWidth() - 28, box.getHeight() - 2);
    label.setFont (getComboBoxFont (box));
    label.setColour (juce::Label::textColourId, palette::textPrimary);
}

void NAMLookAndFeel::drawLinearSlider (juce::Graphics& g, int x, int y, int width, int height, float sliderPos,
                                       float minSliderPos, float maxSliderPos, juce::Slider::SliderStyle style,
                                       juce::Slider& slider)
{
    // Only LinearVertical gets the custom fader. Horizontal, rotary and bar styles keep the base
    // drawing.
    if (style != juce::Slider::LinearVertical)
    {
        LookAndFeel_V4::drawLinearSlider (g, x, y, width, height, sliderPos, minSliderPos, maxSliderPos, style, slider);
        return;
    }
    const auto area = juce::Rectangle<int> (x, y, width, height).toFloat();
    // The track is a 5-pixel strip centred horizontally, at full height.
    drawVerticalFader (g, area.withSizeKeepingCentre (kTrackWidth, area.getHeight()), sliderPos, slider);
}

void NAMLookAndFeel::drawVerticalFader (juce::Graphics& g, juce::Rectangle<float> track, float sliderPos,
                                        juce::Slider& slider)
{
    // findColour returns the slider's own colour if it has one, otherwise the look and feel's,
    // which applyWindowColours sets.
    g.setColour (slider.findColour (juce::Slider::trackColourId));
    g.fillRoundedRectangle (track, kTrackWidth * 0.5f);

    const float centreX = track.getCentreX();
    const float centreY = track.getCentreY();
    g.setColour (palette::outline);
    // Draws a 7×1 tick across the track at its pixel centre.
    g.fillRect (juce::Rectangle<float> (centreX - 3.5f, centreY - 0.5f, 7.0f, 1.0f));

    // The bar shows how far the value is from the middle of its range.
    if (std::abs (sliderPos - centreY) > 1.5f)
    {
        const auto thumbColour = slider.findColour (juce::Slider::thumbColourId);
        g.setColour (sliderPos > centreY ? thumbColour.withAlpha (kBarBelowCentreAlpha) : thumbColour);
        const float top = juce::jmin (sliderPos, centreY);
        g.fillRoundedRectangle (track.getX(), top, kTrackWidth, std::abs (sliderPos - centreY), kTrackWidth * 0.5f);
    }

    // The 22×9 thumb is centred on sliderPos. Its grip line is inset 5 pixels at each side.
    const auto thumb = juce::Rectangle<float> (kThumbWidth, kThumbHeight).withCentre ({ centreX, sliderPos });
    g.setColour (kThumbFill);
    g.fillRoundedRectangle (thumb, 3.0f);
    g.setColour (kThumbOutline);
    g.drawRoundedRectangle (thumb, 3.0f, 0.75f);
    g.setColour (kThumbGrip);
    g.fillRect (juce::Rectangle<float> (thumb.getX() + 5.0f, sliderPos - 0.5f, thumb.getWidth() - 10.0f, 1.0f));
}

// The slider IDs reach drawVerticalFader, and the base-class drawing of other slider styles,
// through findColour. This file's combo and menu drawing reads the palette directly instead.
void applyWindowColours (juce::LookAndFeel& lookAndFeel)
{
    using juce::ComboBox;
    using juce::PopupMenu;
    using juce::Slider;
    lookAndFeel.setColour (ComboBox::backgroundColourId, palette::comboBackground);
    lookAndFeel.setColour (ComboBox::outlineColourId, palette::outline);
    lookAndFeel.setColour (ComboBox::textColourId, palette::textPrimary);
    lookAndFeel.setColour (ComboBox::arrowColourId, palette::textMuted);
    lookAndFeel.setColour (ComboBox::focusedOutlineColourId, palette::accent);
    lookAndFeel.setColour (PopupMenu::backgroundColourId, palette::menuBackground);
    lookAndFeel.setColour (PopupMenu::textColourId, palette::textPrimary);
    lookAndFeel.setColour (PopupMenu::highlightedBackgroundColourId, palette::menuHighlight);
    lookAndFeel.setColour (PopupMenu::highlightedTextColourId, juce::Colours::white);
    lookAndFeel.setColour (Slider::trackColourId, kWindowSliderTrack);
    lookAndFeel.setColour (Slider::thumbColourId, kWindowSliderThumb);
    lookAndFeel.setColour (Slider::backgroundColourId, kWindowSliderBackground);
}
juce::BorderSize<int> NAMLookAndFeel::getLabelBorderSize (juce::Label& label)
{
    const auto border = label.getBorderSize();
    // Justification::centred includes the horizontallyCentred flag, so plain centred labels
    // qualify. Only the left and right margins are zeroed; top and bottom keep the label's own
    // values.
    if (label.getJustificationType().testFlags (juce::Justification::horizontallyCentred))
        return { border.getTop(), 0, border.getBottom(), 0 };
    return border;
}
juce::Typeface::Ptr NAMLookAndFeel::getTypefaceForFont (const juce::Font& font)
{
    // A non-null typeface from windowTypefaceFor wins. Otherwise the base class picks the face.
    if (auto face = windowTypefaceFor (font))
        return face;
    return juce::LookAndFeel_V4::getTypefaceForFont (font);
}
} // namespace rigforge
