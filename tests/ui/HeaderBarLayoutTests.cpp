// The header bar's geometry and text fitting, checked against coordinates worked out here from
// the bar's row-and-column rules, without a display.

#include <gtest/gtest.h>

#include "ui/HeaderBarLayout.h"
#include "ui/HeaderStatusBadge.h"

namespace rigforge
{
namespace
{
using Rect = juce::Rectangle<int>;

TEST (HeaderBarLayout, AtTheMainWindowsSize)
{
    // The window gives the bar 933 x 122 and stops the information area at 631.
    const int W = 933, H = 122;
    const int A = W - 20, C = 188, D = (C - 6) / 2, G = 6, X2 = D + G + 10, E = C - D - G;
    const int h = 28, y2 = 4 + h + 6, y3 = y2 + h + 6;
    const int S = 32, cogX = A - S + 10, M = 631, L = 212, U = 122;

    const auto l = computeHeaderBarLayout (W, H, 631);
    EXPECT_EQ (l.loadModel, Rect (10, 4, D, h));
    EXPECT_EQ (l.tone3000, Rect (X2, 4, E, h));
    EXPECT_EQ (l.loadCab, Rect (10, y2, D, h));
    EXPECT_EQ (l.clearCab, Rect (X2, y2, E, h));
    EXPECT_EQ (l.clearAll, Rect (10, y3, D, h));
    EXPECT_EQ (l.cabTypeLabel, Rect (X2, y3, E - 6, h));
    EXPECT_EQ (l.settings, Rect (cogX, 4, S, 28));
    // The arrows, 24 wide with 2 between, end the model and cabinet rows; the text stops 8 before them.
    const int arrowsX = M - 50;
    EXPECT_EQ (l.info, Rect (L, 4, arrowsX - 8 - L, h));
    EXPECT_EQ (l.cabLabel, Rect (L, y2, arrowsX - 8 - L, h));
    EXPECT_EQ (l.previousModel, Rect (arrowsX, 4, 24, h));
    EXPECT_EQ (l.nextModel, Rect (M - 24, 4, 24, h));
    EXPECT_EQ (l.previousCab, Rect (arrowsX, y2, 24, h));
    EXPECT_EQ (l.nextCab, Rect (M - 24, y2, 24, h));
    EXPECT_EQ (l.cabTypeBox, Rect (212, y3, U, h));
    // The Library pill after the cabinet-type box, then the status line.
    EXPECT_EQ (l.library, Rect (U + 222, y3, 72, h));
    EXPECT_EQ (l.debugLabel, Rect (U + 222 + 78, y3, M - U - 222 - 78, h));
}

TEST (HeaderBarLayout, WithoutALimitTheInformationAreaRunsToTheCog)
{
    const auto l = computeHeaderBarLayout (933, 122, 0);
    EXPECT_EQ (l.nextModel.getRight(), l.settings.getX() - 10);
    EXPECT_EQ (l.info.getRight(), l.previousModel.getX() - 8);
    // A limit beyond the cog is ignored too.
    EXPECT_EQ (computeHeaderBarLayout (933, 122, 2000).info, l.info);
}

TEST (HeaderBarLayout, TheArrowsGiveWayWhenTheTextWouldHaveNoRoom)
{
    // From 212 to 320 there are 108 pixels: 58 for the arrows and their gap leaves 50, room enough.
    const auto roomy = computeHeaderBarLayout (933, 122, 320);
    EXPECT_FALSE (roomy.nextCab.isEmpty());
    EXPECT_EQ (roomy.info.getWidth(), 50);
    // From 212 to 300, 30 would be left: no arrows, the text takes the whole row.
    const auto tight = computeHeaderBarLayout (933, 122, 300);
    EXPECT_TRUE (tight.previousModel.isEmpty() && tight.nextModel.isEmpty() && tight.previousCab.isEmpty() && tight.nextCab.isEmpty());
    EXPECT_EQ (tight.info, Rect (212, 4, 88, 28));
}

TEST (HeaderBarLayout, ANarrowBarHidesTheCabTypeCaptionAndShortRowsShrink)
{
    // W = 32: A = 12, C = 12, D = 3, G = 6, E = 3 (below 7).
    const auto narrow = computeHeaderBarLayout (32, 122, 0);
    EXPECT_EQ (narrow.cabTypeLabel.getWidth(), 0);
    EXPECT_EQ (narrow.loadModel.getWidth(), 3);

    // H = 50: R = 42, rows 28 and 8, nothing left for row 3.
    const auto low = computeHeaderBarLayout (933, 50, 0);
    EXPECT_EQ (low.loadCab, Rect (10, 38, 91, 8));
    EXPECT_EQ (low.clearAll.getHeight(), 0);
    EXPECT_EQ (low.cabTypeLabel.getHeight(), 0);
}

TEST (HeaderBarLayout, BadgeWidths)
{
    struct Case { int textWidth, room, expected; };
    for (const auto& c : { Case { 28, 400, 42 }, Case { 29, 400, 43 }, Case { 10, 400, 42 }, Case { 60, 400, 74 },
                           Case { 60, 50, 50 }, Case { 28, 30, 30 } })
        EXPECT_EQ (headerBadgeWidth (c.textWidth, c.room), c.expected) << c.textWidth << " in " << c.room;
}

TEST (HeaderBarLayout, FitTextWithEllipsis)
{
    const juce::Font font (14.0f, juce::Font::bold);
    const juce::String name ("A Rather Long Amplifier Capture Name");
    const int full = font.getStringWidth (name);
    const int dots = font.getStringWidth ("...");

    EXPECT_EQ (fitTextWithEllipsis ({}, 100, font), juce::String());
    EXPECT_EQ (fitTextWithEllipsis (name, 0, font), juce::String());
    EXPECT_EQ (fitTextWithEllipsis (name, full, font), name);
    EXPECT_EQ (fitTextWithEllipsis (name, dots, font), "...");
    EXPECT_EQ (fitTextWithEllipsis (name, 1, font), "...");

    for (const int room : { full - 1, full / 2, dots + 12 })
    {
        const auto cut = fitTextWithEllipsis (name, room, font);
        ASSERT_TRUE (cut.endsWith ("...")) << room;
        const auto kept = cut.dropLastCharacters (3);
        EXPECT_TRUE (name.startsWith (kept));
        EXPECT_LE (font.getStringWidth (cut), room);
        // One more character would not have fitted.
        const auto longer = name.substring (0, kept.length() + 1) + "...";
        EXPECT_GT (font.getStringWidth (longer), room) << room;
    }
}

TEST (HeaderBarLayout, InfoAreaPlacesBadgeNameAndCalibration)
{
    HeaderInfoInput in { { 212, 4, 419, 28 }, "AMP HEAD", "Cal +1.5 dB", "Plexi", HeaderStatusBadge::badgeFont(),
                         juce::Font (14.0f, juce::Font::bold) };
    const auto out = layoutInfoArea (in);
    const int B = headerBadgeWidth (in.badgeFont.getStringWidth ("AMP HEAD"), 419);
    EXPECT_EQ (out.badge, Rect (212, 10, B, 16));
    const int x = 212 + B + 8;
    EXPECT_EQ (out.model, Rect (x, 4, 419 - B - 8, 28));
    EXPECT_EQ (out.modelText, "Plexi");
    EXPECT_EQ (out.calibrationText, " | Cal +1.5 dB");
    const int F = in.modelFont.getStringWidth ("Plexi");
    EXPECT_EQ (out.calibration, Rect (x + F, 4, 419 - B - 8 - F, 28));

    // No badge and no calibration: the name takes the whole area, less 6 pixels of room.
    in.badgeText = {};
    in.calibrationText = {};
    in.modelName = juce::String::repeatedString ("W", 80);
    const auto plain = layoutInfoArea (in);
    EXPECT_TRUE (plain.badge.isEmpty());
    EXPECT_EQ (plain.model, in.area);
    EXPECT_TRUE (plain.modelText.endsWith ("..."));
    EXPECT_LE (in.modelFont.getStringWidth (plain.modelText), 419 - 6);
}
} // namespace
} // namespace rigforge
