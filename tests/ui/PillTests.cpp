// The footswitch and header pills: their shape, their colours and how they answer clicks.

#include <gtest/gtest.h>

#include "content/parameters/ParameterIds.h"
#include "ui/HeaderPillButton.h"
#include "ui/HeaderPillLook.h"
#include "ui/HeaderPillToggle.h"
#include "ui/PedalAccents.h"
#include "ui/PillGeometry.h"
#include "ui/StompButton.h"
#include "support/UiTestSupport.h"

namespace rigforge
{
namespace
{
// Checks the pill helpers at three levels. The first is geometry: pill::bounds, pill::fittedBounds
// and pill::cornerRadiusFor. The second is the pure colour functions StompButton::lookFor and
// HeaderPillLook::lookFor, along with the switch-to-accent mapping. The third is rendered and
// clicked StompButton, HeaderPillToggle and HeaderPillButton components. A footswitch pill is 20
// high, with its width clamped to 44..74, and it may overhang a narrow component, whereas
// fittedBounds shrinks the shape to fit. The components show a state read through a polled state
// function, so the tests flip that state and tick by hand; in each case a mouse-up flagged as a
// drag leaves the action unfired.
struct PillCase
{
    int width, height;
    float x, y, w;
};

// x = (width - w) / 2 with w = clamp(width - 6, 44, 74); y = height / 2 - 10.
const PillCase kPillCases[] = {
    { 20, 30, -12.0f, 5.0f, 44.0f },  { 40, 24, -2.0f, 2.0f, 44.0f }, { 49, 24, 2.5f, 2.0f, 44.0f },
    { 50, 24, 3.0f, 2.0f, 44.0f },    { 60, 20, 3.0f, 0.0f, 54.0f },  { 74, 24, 3.0f, 2.0f, 68.0f },
    { 80, 26, 3.0f, 3.0f, 74.0f },    { 102, 26, 14.0f, 3.0f, 74.0f },
};

TEST (PillGeometry, WidthIsClampedAndPillIsCentred)
{
    for (const auto& c : kPillCases)
    {
        SCOPED_TRACE (juce::String (c.width) + "x" + juce::String (c.height));
        // For example, width 49 gives w = clamp(43, 44, 74) = 44 and x = (49 - 44) / 2 = 2.5,
        // while height 24 gives y = 2.
        const auto pill = pill::bounds ({ 0, 0, c.width, c.height });
        EXPECT_FLOAT_EQ (pill.getX(), c.x);
        EXPECT_FLOAT_EQ (pill.getY(), c.y);
        EXPECT_FLOAT_EQ (pill.getWidth(), c.w);
        // The height stays 20 whatever the component, even at 60 x 20 or 20 x 30.
        EXPECT_FLOAT_EQ (pill.getHeight(), 20.0f);
    }
}

TEST (PillGeometry, HeaderPillsKeepTheirShapeInsideTheirComponent)
{
    struct Case
    {
        int width, height;
        float x, y, w, h, radius;
    };
    // Where there is room the shape is the footswitch's; a narrower or lower component gets a
    // pill of its own width or height, with round ends.
    const Case cases[] = {
        { 102, 26, 14.0f, 3.0f, 74.0f, 20.0f, 10.0f }, { 60, 28, 3.0f, 4.0f, 54.0f, 20.0f, 10.0f },
        { 50, 24, 3.0f, 2.0f, 44.0f, 20.0f, 10.0f },   { 36, 34, 0.0f, 7.0f, 36.0f, 20.0f, 10.0f },
        { 32, 28, 0.0f, 4.0f, 32.0f, 20.0f, 10.0f },   { 40, 16, 0.0f, 0.0f, 40.0f, 16.0f, 8.0f },
        { 12, 30, 0.0f, 5.0f, 12.0f, 20.0f, 6.0f },
    };
    for (const auto& c : cases)
    {
        SCOPED_TRACE (juce::String (c.width) + "x" + juce::String (c.height));
        const auto shape = pill::fittedBounds ({ 0, 0, c.width, c.height });
        EXPECT_FLOAT_EQ (shape.getX(), c.x);
        EXPECT_FLOAT_EQ (shape.getY(), c.y);
        EXPECT_FLOAT_EQ (shape.getWidth(), c.w);
        EXPECT_FLOAT_EQ (shape.getHeight(), c.h);
        // The radius is half the shorter side: a 16-high shape gets 8 and a 12-wide one gets 6.
        EXPECT_FLOAT_EQ (pill::cornerRadiusFor (shape), c.radius);
    }
}

TEST (HeaderPillPaint, SmallButtonsAreDrawnWholeInsideTheirComponent)
{
    struct Case
    {
        const char* label;
        int width, height;
    };
    // The settings cog's slot, the Quick Start's and the About box's close buttons, a pill lower
    // than the shape and a wide one.
    const Case cases[] = { { "â", 32, 28 }, { "Ã", 36, 34 }, { "Ã", 36, 36 },
                           { "Clear", 40, 16 },        { "TUNER", 92, 26 } };
    for (const auto& c : cases)
        for (const bool lit : { false, true })
        {
            // Each label is stored as UTF-8 bytes and decoded here before use.
            const juce::String label = juce::CharPointer_UTF8 (c.label);
            SCOPED_TRACE (label + " " + juce::String (c.width) + "x" + juce::String (c.height) + (lit ? " lit" : ""));
            HeaderPillToggle pill (label, juce::Colour (0xff69dcff), {}, [lit] { return lit; });
            // Ticking before the paint makes the pill show the state function's answer, so the lit
            // cases really draw lit.
            pill.timerCallback();
            pill.setBounds (0, 0, c.width, c.height);
            EXPECT_EQ (test::pixelsPaintedOutside (pill), 0);
            // The pill itself is there, whole: its fill reaches the middle of both its ends.
            const auto image = test::renderComponent (pill);
            const auto shape = pill::fittedBounds (pill.getLocalBounds()).toNearestInt();
            // Sampling one pixel in from each end keeps the check on the fill rather than the
            // anti-aliased edge; getRight() is exclusive, hence the - 2.
            EXPECT_GT (image.getPixelAt (shape.getX() + 1, c.height / 2).getAlpha(), 0);
            EXPECT_GT (image.getPixelAt (shape.getRight() - 2, c.height / 2).getAlpha(), 0);
        }
}

TEST (HeaderPillPaint, LabelsKeepClearOfThePillsEnds)
{
    // "BRIGHT" in its 60-pixel voicing pill ran from end to end at bold 13.6.
    for (const auto* label : { "BRIGHT", "DEEP", "STEREO", "Load NAM", "Tone3000", "â" })
    {
        const juce::String text = juce::CharPointer_UTF8 (label);
        SCOPED_TRACE (text);
        const auto shape = pill::fittedBounds ({ 0, 0, 60, 28 });
        const auto font = HeaderPillLook::labelFont (text, shape);
        // Six pixels stay free at each end: at 60 x 28 the shape is 54 wide, which leaves at most
        // 42 for the text.
        EXPECT_LE (font.getStringWidthFloat (text), shape.getWidth() - 12.0f);
        EXPECT_LE (font.getHeight(), 13.6f);
        // The font shrinks to fit, but never below 9 or above 13.6 in these cases.
        EXPECT_GE (font.getHeight(), 9.0f);
    }
    // A label with room keeps the full size.
    EXPECT_FLOAT_EQ (HeaderPillLook::labelFont ("ON", pill::fittedBounds ({ 0, 0, 60, 28 })).getHeight(), 13.6f);
}

TEST (StompButtonPaint, NarrowButtonStillDrawsA44PixelPill)
{
    StompButton button ("some_switch");
    button.state = [] { return true; };
    // The tick makes the button show state() = true, so the pill is drawn in the accent colour.
    button.timerCallback();
    button.setBounds (0, 0, 40, 24);
    const auto image = test::renderComponent (button);
    const auto accent = juce::Colour (0xffff4e4e);

    // The 44-pixel pill spans -2..42: it covers both edge columns at mid-height.
    EXPECT_TRUE (test::isNear (image.getPixelAt (0, 12), accent));
    // Column 39 is the last column of a 40-wide button, so the pill reaching it shows the
    // overhang.
    EXPECT_TRUE (test::isNear (image.getPixelAt (39, 12), accent));
    // Its top is at 12 - 10 = 2: the first row stays empty.
    EXPECT_EQ (image.getPixelAt (20, 0).getAlpha(), 0);
}

TEST (StompButtonPaint, BypassedShowsTheDarkPillAndNotTheAccent)
{
    StompButton button (ParamIDs::compOn);
    button.state = [] { return false; };
    button.setBounds (0, 0, 74, 24);
    const auto image = test::renderComponent (button);
    // Outer pill from x = 3: column 4 at mid-height is the bypass fill under a faint outline,
    // not covered by the inner pill (which starts at x = 5).
    EXPECT_TRUE (test::isNear (image.getPixelAt (4, 12), juce::Colour (0xff141822), 8));
}

TEST (PedalAccents, EachSwitchHasItsColour)
{
    const std::pair<const char*, juce::uint32> cases[] = {
        { ParamIDs::katanaOn, 0xfff5f5f5 }, { ParamIDs::compOn, 0xff7dd3c6 },   { ParamIDs::bbOn, 0xff1b3e9c },
        { ParamIDs::klonOn, 0xffc5a059 },   { ParamIDs::aquaOn, 0xff0095b6 },   { ParamIDs::chorusOn, 0xff64b4e6 },
        { ParamIDs::tremOn, 0xfff2f2f2 },   { ParamIDs::reverbOn, 0xfff2f2f2 }, { ParamIDs::eqOn, 0xffff4e4e },
        { "", 0xffff4e4e },
    };
    for (const auto& [id, argb] : cases)
    {
        EXPECT_EQ (pedalAccentColour (id).getARGB(), argb) << id;
        // StompButton picks its accent from the same ID, so both lookups agree; an empty ID gets
        // 0xffff4e4e, the same colour as eqOn.
        EXPECT_EQ (StompButton (id).getAccentColour().getARGB(), argb) << id;
    }
}

TEST (StompButtonLook, ColoursFollowStateHoverAndPress)
{
    const juce::Colour accent (0xff7dd3c6);
    struct Case
    {
        bool active, pressed, hovered;
        juce::uint32 fill, outline, text;
        const char* label;
    };
    const Case cases[] = {
        { true, false, false, accent.getARGB(), 0x480f121c, 0xc80a0e18, "ACTIVE" },
        { true, false, true, accent.getARGB(), 0x5f0f121c, 0xc80a0e18, "ACTIVE" },
        { true, true, false, accent.darker (0.06f).getARGB(), 0x480f121c, 0xc80a0e18, "ACTIVE" },
        { false, false, false, 0xff141822, 0x6e606e8a, 0xff586684, "BYPASS" },
        { false, true, true, 0xff141822, 0x8c606e8a, 0xff586684, "BYPASS" },
    };
    for (const auto& c : cases)
    {
        // lookFor needs no component: its result comes from the accent and the three flags alone.
        const auto look = StompButton::lookFor (accent, c.active, c.pressed, c.hovered);
        EXPECT_EQ (look.fill.getARGB(), c.fill);
        EXPECT_EQ (look.outline.getARGB(), c.outline);
        EXPECT_EQ (look.text.getARGB(), c.text);
        EXPECT_EQ (look.label, c.label);
        // The inner pill is drawn only in bypass; an active switch shows the plain accent fill.
        EXPECT_EQ (look.hasInnerPill, ! c.active);
    }
    EXPECT_EQ (StompButton::lookFor (accent, false, false, false).innerTop.getARGB(), 0xff2b3344u);
    // Hover lightens the inner pill's top from 0xff2b3344 to 0xff3a4251.
    EXPECT_EQ (StompButton::lookFor (accent, false, false, true).innerTop.getARGB(), 0xff3a4251u);
    EXPECT_EQ (StompButton::lookFor (accent, false, false, false).innerBottom.getARGB(), 0xff1e2330u);
}

TEST (HeaderPillLook, OnAndOffColours)
{
    const juce::Colour colour (0xff69dcff);
    struct Case
    {
        bool on, pressed, hovered;
        juce::Colour fill, outline, text;
    };
    const Case cases[] = {
        { true, false, false, colour, juce::Colour (0x5410141c), juce::Colour (0xff12161e) },
        { true, true, true, colour.darker (0.07f), juce::Colour (0x6e10141c), juce::Colour (0xff12161e) },
        { false, false, false, colour.withAlpha ((juce::uint8) 0x1f), colour.withAlpha ((juce::uint8) 0x61), juce::Colour (0xffecf3ff) },
        { false, false, true, colour.withAlpha ((juce::uint8) 0x2e), colour.withAlpha ((juce::uint8) 0x8c), juce::Colour (0xffecf3ff) },
    };
    for (const auto& c : cases)
    {
        // When on, the fill is the colour itself, darkened by 0.07 when pressed; when off, the
        // fill is only an alpha tint, stronger under hover.
        const auto look = HeaderPillLook::lookFor (colour, c.on, c.pressed, c.hovered);
        EXPECT_EQ (look.fill.getARGB(), c.fill.getARGB());
        EXPECT_EQ (look.outline.getARGB(), c.outline.getARGB());
        EXPECT_EQ (look.text.getARGB(), c.text.getARGB());
    }
}

TEST (StompButtonClick, ClickCallsTheFunctionAndShowsTheNewStateButADragDoesNot)
{
    bool on = false;
    int clicks = 0;
    StompButton button (ParamIDs::bbOn);
    // onClick flips a local flag that state reads, standing in for a parameter.
    button.onClick = [&] { ++clicks; on = ! on; };
    button.state = [&] { return on; };
    button.setBounds (0, 0, 74, 24);

    button.mouseUp (test::mouseUpEvent (button, { 30.0f, 12.0f }, { 5.0f, 12.0f }, true));
    EXPECT_EQ (clicks, 0);
    EXPECT_FALSE (button.isShownActive());

    button.mouseUp (test::clickEvent (button, { 30.0f, 12.0f }));
    EXPECT_EQ (clicks, 1);
    EXPECT_TRUE (button.isShownActive());

    // The shown state is cached: it keeps the last value until the next timerCallback polls state
    // again.
    on = false; // changed elsewhere: the next poll shows it
    EXPECT_TRUE (button.isShownActive());
    button.timerCallback();
    EXPECT_FALSE (button.isShownActive());
}

TEST (HeaderPillToggleClick, FollowsItsStateFunction)
{
    bool on = true;
    int clicks = 0;
    // The arguments are the label, the colour, the click action and the state function that the
    // timer polls.
    HeaderPillToggle toggle ("TUNER", juce::Colour (0xff69dcff), [&] { ++clicks; on = ! on; }, [&] { return on; });
    toggle.setBounds (0, 0, 92, 26);
    EXPECT_TRUE (toggle.isShownOn());

    toggle.mouseUp (test::clickEvent (toggle, { 40.0f, 13.0f }));
    EXPECT_EQ (clicks, 1);
    EXPECT_FALSE (toggle.isShownOn());

    // This mouse-up is flagged as a drag, so the click count stays at one.
    toggle.mouseUp (test::mouseUpEvent (toggle, { 40.0f, 13.0f }, { 10.0f, 13.0f }, true));
    EXPECT_EQ (clicks, 1);

    on = true;
    toggle.timerCallback();
    EXPECT_TRUE (toggle.isShownOn());

    // Lit: the pill's middle shows the colour itself.
    const auto image = test::renderComponent (toggle);
    // (12, 13) is inside the lit pill, clear of its outline and label.
    EXPECT_TRUE (test::isNear (image.getPixelAt (12, 13), juce::Colour (0xff69dcff)));
}

TEST (HeaderPillButtonClick, ClickRunsTheActionAndADragDoesNot)
{
    int clicks = 0;
    HeaderPillButton button ("RESET", juce::Colour (0xffc0c0c0), [&] { ++clicks; });
    button.setBounds (0, 0, 64, 28);
    // This mouse-up is flagged as a drag, so the action must not run.
    button.mouseUp (test::mouseUpEvent (button, { 30.0f, 14.0f }, { 2.0f, 14.0f }, true));
    EXPECT_EQ (clicks, 0);
    button.mouseUp (test::clickEvent (button, { 30.0f, 14.0f }));
    EXPECT_EQ (clicks, 1);

    // At rest it shows the faint tint of its colour, not the lit fill.
    const auto image = test::renderComponent (button);
    const auto pixel = image.getPixelAt (8, 14);
    EXPECT_GT (pixel.getAlpha(), 0);
    // An alpha below 0x40 means a faint tint rather than the opaque lit fill.
    EXPECT_LT (pixel.getAlpha(), 0x40);
}
} // namespace
} // namespace rigforge
