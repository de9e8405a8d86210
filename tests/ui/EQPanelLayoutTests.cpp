// The EQ panel's layout arithmetic: the main window's 422 x 202 panel against the documented
// numbers, and other sizes worked out by hand from the same rules.

#include <gtest/gtest.h>

#include "ui/EQPanelLayout.h"

namespace rigforge
{
namespace
{
using R = juce::Rectangle<int>;

TEST (EQPanelLayout, MainWindowPanel)
{
    const auto layout = EQPanelLayout::compute (422, 202);
    EXPECT_EQ (layout.eqPill, R (6, 28, 74, 28));
    EXPECT_EQ (layout.resetPill, R (84, 28, 64, 28));
    EXPECT_EQ (layout.presetBox, R (156, 28, 150, 28));
    EXPECT_EQ (layout.positionBox, R (314, 28, 102, 28));
    EXPECT_EQ (layout.bandArea, R (6, 62, 410, 134));
    for (int band = 0; band < 5; ++band)
    {
        SCOPED_TRACE (band);
        const int column = 54 + 64 * band;
        EXPECT_EQ (layout.bandBackgrounds[(size_t) band], R (column + 3, 64, 52, 130));
        EXPECT_EQ (layout.nameLabels[(size_t) band], R (column + 8, 68, 42, 16));
        EXPECT_EQ (layout.faders[(size_t) band], R (column + 10, 84, 38, 90));
        EXPECT_EQ (layout.valueLabels[(size_t) band], R (column + 8, 174, 42, 16));
    }
    EXPECT_EQ (layout.separatorX, 303);
}

TEST (EQPanelLayout, NarrowPanelUsesFiveEqualColumnsWithoutGaps)
{
    // 200 x 150: e = 188, b = 138; columns of 188 / 5 = 37 from x = 6; band area (6, 62, 188, 82),
    // inner height 70: name 16, value 16, fader 38.
    const auto layout = EQPanelLayout::compute (200, 150);
    EXPECT_EQ (layout.eqPill, R (6, 28, 74, 28));
    EXPECT_EQ (layout.resetPill, R (84, 28, 64, 28));
    EXPECT_EQ (layout.presetBox, R (156, 28, 38, 28));
    EXPECT_EQ (layout.positionBox, R (194, 28, 0, 28));
    EXPECT_EQ (layout.bandArea, R (6, 62, 188, 82));
    for (int band = 0; band < 5; ++band)
    {
        SCOPED_TRACE (band);
        const int column = 6 + 37 * band;
        EXPECT_EQ (layout.bandBackgrounds[(size_t) band], R (column + 3, 64, 31, 78));
        EXPECT_EQ (layout.nameLabels[(size_t) band], R (column + 8, 68, 21, 16));
        EXPECT_EQ (layout.faders[(size_t) band], R (column + 10, 84, 17, 38));
        EXPECT_EQ (layout.valueLabels[(size_t) band], R (column + 8, 122, 21, 16));
    }
    EXPECT_EQ (layout.separatorX, 117 + 31 + 5);
}

TEST (EQPanelLayout, JustWidePanelTightensTheColumnGap)
{
    // 312 wide: e = 300 >= 290; gap = min(6, (300 - 322) / 4) = -5 (truncated toward zero);
    // first column at min(268, (300 + 20 - 322) / 2) + 22 = 21; columns of 58 every 53 pixels.
    const auto layout = EQPanelLayout::compute (312, 202);
    for (int band = 0; band < 5; ++band)
        EXPECT_EQ (layout.bandBackgrounds[(size_t) band], R (21 + 53 * band + 3, 64, 52, 130)) << band;
    EXPECT_EQ (layout.separatorX, 180 + 52 + 5);
}

TEST (EQPanelLayout, TinyPanelCollapsesWithoutNegativeSizes)
{
    const auto layout = EQPanelLayout::compute (10, 10);
    EXPECT_TRUE (layout.bandArea.isEmpty());
    EXPECT_EQ (layout.separatorX, 0);
    for (size_t band = 0; band < 5; ++band)
    {
        EXPECT_TRUE (layout.bandBackgrounds[band].isEmpty());
        EXPECT_GE (layout.faders[band].getHeight(), 0);
        EXPECT_GE (layout.faders[band].getWidth(), 0);
    }
}
} // namespace
} // namespace rigforge
