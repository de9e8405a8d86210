// The pedal panel's layout arithmetic, against values worked out by hand from the rules: inner
// area inset 6; title band min(H, 20); stomp row min(H - t, 28) holding a centred 74 x 24 switch;
// a gap of up to 4; a mode row of min(rest, 22) at the bottom, clamp(n 62 - 4, min(W, 170), W)
// wide; the knobs in equal columns, size min(preferred, column, band - 14), names 14 high at the
// band's bottom.

#include <gtest/gtest.h>

#include "ui/PedalPanelLayout.h"

namespace rigforge
{
namespace
{
using R = juce::Rectangle<int>;

struct LayoutCase
{
    const char* name;
    int width, height, knobs, modes, preferred, centreY;
    R stomp;
    std::vector<R> knobRects, labels, modeButtons;
};

const LayoutCase kCases[] = {
    // COMP: W = 210, H = 170; knob band (6, 58, 210, 118); columns of 70; size 60 at y 58 + 29.
    { "comp", 222, 182, 3, 0, 60, -1, { 74, 28, 74, 24 },
      { { 11, 87, 60, 60 }, { 81, 87, 60, 60 }, { 151, 87, 60, 60 } },
      { { 6, 162, 70, 14 }, { 76, 162, 70, 14 }, { 146, 162, 70, 14 } }, {} },
    // BOOST with the default size 70: columns of 65 limit it.
    { "boost", 142, 182, 2, 0, 70, -1, { 34, 28, 74, 24 },
      { { 6, 84, 65, 65 }, { 71, 84, 65, 65 } },
      { { 6, 162, 65, 14 }, { 71, 162, 65, 14 } }, {} },
    // TREM: W = 207, H = 142; mode row 182 wide from 18 at y 126; band (58, 68) holds 54-pixel
    // knobs; centre 88 puts the top at 61 (within 58..72).
    { "trem", 219, 154, 2, 3, 60, 88, { 72, 28, 74, 24 },
      { { 30, 61, 54, 54 }, { 133, 61, 54, 54 } },
      { { 6, 112, 103, 14 }, { 109, 112, 103, 14 } },
      { { 18, 126, 58, 22 }, { 80, 126, 58, 22 }, { 142, 126, 58, 22 } } },
    // REVERB, centred: top 58 + (68 - 54) / 2 = 65.
    { "reverb", 320, 154, 3, 3, 60, -1, { 123, 28, 74, 24 },
      { { 30, 65, 54, 54 }, { 132, 65, 54, 54 }, { 234, 65, 54, 54 } },
      { { 6, 112, 102, 14 }, { 108, 112, 102, 14 }, { 210, 112, 102, 14 } },
      { { 69, 126, 58, 22 }, { 131, 126, 58, 22 }, { 193, 126, 58, 22 } } },
    // A centre height above the band clamps to its top, one below clamps to its bottom.
    { "centre-high", 219, 154, 2, 3, 60, 10, { 72, 28, 74, 24 },
      { { 30, 58, 54, 54 }, { 133, 58, 54, 54 } },
      { { 6, 112, 103, 14 }, { 109, 112, 103, 14 } },
      { { 18, 126, 58, 22 }, { 80, 126, 58, 22 }, { 142, 126, 58, 22 } } },
    { "centre-low", 219, 154, 2, 3, 60, 400, { 72, 28, 74, 24 },
      { { 30, 72, 54, 54 }, { 133, 72, 54, 54 } },
      { { 6, 112, 103, 14 }, { 109, 112, 103, 14 } },
      { { 18, 126, 58, 22 }, { 80, 126, 58, 22 }, { 142, 126, 58, 22 } } },
    // Narrow: the mode row takes the whole width W = 138 in four buttons of (138 - 12) / 4.
    { "narrow-modes", 150, 154, 1, 4, 60, -1, { 38, 28, 74, 24 },
      { { 48, 65, 54, 54 } },
      { { 6, 112, 138, 14 } },
      { { 6, 126, 31, 22 }, { 41, 126, 31, 22 }, { 76, 126, 31, 22 }, { 111, 126, 31, 22 } } },
    // Too low for everything: H = 28 leaves a stomp row of 8, nothing for knobs or modes.
    { "squashed", 150, 40, 1, 2, 60, -1, { 38, 18, 74, 24 },
      { { 75, 34, 0, 0 } },
      { { 6, 20, 138, 14 } },
      { { 6, 34, 67, 0 }, { 77, 34, 67, 0 } } },
};

TEST (PedalPanelLayout, MatchesTheRulesForSeveralSizes)
{
    for (const auto& c : kCases)
    {
        SCOPED_TRACE (c.name);
        const auto layout = PedalPanelLayout::compute ({ 0, 0, c.width, c.height }, c.knobs, c.modes, c.preferred, c.centreY);
        EXPECT_EQ (layout.stomp, c.stomp);
        EXPECT_EQ (layout.knobs, c.knobRects);
        EXPECT_EQ (layout.knobLabels, c.labels);
        EXPECT_EQ (layout.modeButtons, c.modeButtons);
    }
}
} // namespace
} // namespace rigforge
