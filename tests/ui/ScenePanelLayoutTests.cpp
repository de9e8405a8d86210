// The scene panel's layout and what it shows, as pure functions: rows from the documented sizes
// and gaps, and the texts and enabled buttons for each state of the scenes and the level match.

#include <gtest/gtest.h>

#include "ui/SceneControlPanelLayout.h"

namespace rigforge
{
namespace
{
using R = juce::Rectangle<int>;

// Each row starts below the previous one by its height plus a gap: title at 8, selector at 8+18+8
// = 34, row1 at 34+28+8 = 70, row2 at 70+22+5 = 97, row3 at 97+22+6 = 125 and row4 at 125+22+4 =
// 151. The match label therefore ends at 173, inside the 202 box.
TEST (ScenePanelLayout, RowsFollowTheDocumentedSizesInTheWindowsBox)
{
    // The window's scene box is 202 x 202: inner width 178 from x 12, rows from y 8.
    const auto l = layoutSceneControlPanel (202, 202);
    const int titleY = 8, selectorY = titleY + 18 + 8, row1 = selectorY + 28 + 8, row2 = row1 + 22 + 5, row3 = row2 + 22 + 6,
              row4 = row3 + 22 + 4;
    EXPECT_EQ (l.title, R (12, titleY, 178, 18));
    EXPECT_EQ (l.selector, R (12, selectorY, 178, 28));
    EXPECT_EQ (l.save, R (12, row1, 74, 22));
    EXPECT_EQ (l.rename, R (12, row2, 78, 22));
    // Delete sits one 8 px gap after Rename's 78 px, at x 98.
    EXPECT_EQ (l.remove, R (12 + 78 + 8, row2, 78, 22));
    EXPECT_EQ (l.match, R (12, row3, 74, 22));
    // The labels take the rest of the inner width after a 74 px button and an 8 px gap: 178 - 82 =
    // 96.
    EXPECT_EQ (l.referenceLabel, R (12 + 74 + 8, row3, 178 - 74 - 8, 22));
    EXPECT_EQ (l.reset, R (12, row4, 74, 22));
    EXPECT_EQ (l.matchLabel, R (12 + 74 + 8, row4, 178 - 74 - 8, 22));
    EXPECT_LE (l.matchLabel.getBottom(), 202);
}

// With width 100 the inner width is 76, so Save's 74 px still fits but Delete does not. Height 80
// keeps the title and the selector, which ends at 62, while row1, which would run from 70 to 92,
// gets height 0.
TEST (ScenePanelLayout, ASmallPanelNarrowsItsRowsAndDropsThoseThatDoNotFit)
{
    struct Case { int w, h; int titleW, saveW, deleteW, row4H, row1H; };
    const Case cases[] = {
        { 202, 202, 178, 74, 78, 22, 22 },
        { 100, 202, 76, 74, 0, 22, 22 }, // Delete has no room beside Rename
        { 24, 202, 0, 0, 0, 22, 22 }, // no inner width at all
        { 202, 150, 178, 74, 78, 0, 22 }, // the last row no longer fits: 8+18+8+28+8+22+5+22+6+22+4 = 151
        { 202, 80, 178, 74, 78, 0, 0 }, // room for title and selector only: the rows keep their widths at height 0
    };
    for (const auto& c : cases)
    {
        const auto l = layoutSceneControlPanel (c.w, c.h);
        SCOPED_TRACE (juce::String (c.w) + " x " + juce::String (c.h));
        EXPECT_EQ (l.title.getWidth(), c.titleW);
        EXPECT_EQ (l.save.getWidth(), c.saveW);
        EXPECT_EQ (l.remove.getWidth(), c.deleteW);
        EXPECT_EQ (l.reset.getHeight(), c.row4H);
        EXPECT_EQ (l.save.getHeight(), c.row1H);
        // Every rectangle, even a zero-sized one, stays inside the margins. The max keeps the
        // limit at the margin when the panel is smaller than its own margins.
        for (const auto& r : { l.title, l.selector, l.save, l.rename, l.remove, l.match, l.referenceLabel, l.reset, l.matchLabel })
        {
            EXPECT_LE (r.getRight(), std::max (12, c.w - 12));
            EXPECT_LE (r.getBottom(), std::max (8, c.h));
        }
    }
}

// describeScenePanel is checked as a pure function. inputs fills the fields in a fixed order and
// always gives the same reference name, so a held reference reads "Ref: Funk Swirl".
TEST (ScenePanelView, TextsAndEnabledButtonsForEachState)
{
    struct Case
    {
        const char* what;
        ScenePanelInputs in;
        const char *reference, *match, *button;
        bool save, rename, del, matchOn, reset;
    };
    auto inputs = [] (int scene, float trim, int mode, bool playing, bool refValid, int refScene, bool hasData) {
        ScenePanelInputs in;
        in.scene = scene;
        in.matchTrimDb = trim;
        in.matchMode = mode;
        in.playing = playing;
        in.referenceValid = refValid;
        in.referenceScene = refScene;
        in.referenceName = "Funk Swirl";
        in.slotHasData = hasData;
        return in;
    };
    // In these cases matchMode 1 waits for or captures a reference and matchMode 2 a target, with
    // playing choosing Capturing over Waiting. Scene 0 is Custom, 2 and 3 are factory scenes and 9
    // is a user slot. Trims print with one decimal and a sign (1.26 as +1.3, -2.34 as -2.3), and
    // 0.01 dB counts as no pending match, so the button stays Set Ref and Reset stays off.
    const Case cases[] = {
        { "Custom", inputs (0, 0, 0, false, false, 0, false), "Ref: -", "Match: -", "Set Ref", false, false, false, false, false },
        { "Custom with a reference", inputs (0, 0, 0, false, true, 4, false), "Ref: -", "Match: -", "Set Ref", false, false, false, false, true },
        { "factory scene", inputs (2, 0, 0, false, false, 0, false), "Ref: -", "Match: +0.0 dB", "Set Ref", false, false, false, true, false },
        { "empty user slot", inputs (9, 0, 0, false, false, 0, false), "Ref: -", "Match: +0.0 dB", "Set Ref", true, true, false, true, false },
        { "saved user slot", inputs (9, 0, 0, false, false, 0, true), "Ref: -", "Match: +0.0 dB", "Set Ref", true, true, true, true, false },
        { "waiting for reference", inputs (3, 0, 1, false, false, 0, false), "Waiting for reference...", "Match: +0.0 dB", "Set Ref", false, false, false, false, false },
        { "capturing reference", inputs (3, 0, 1, true, false, 0, false), "Capturing reference...", "Match: +0.0 dB", "Set Ref", false, false, false, false, false },
        { "waiting for target", inputs (3, 0, 2, false, true, 4, false), "Waiting for target...", "Match: +0.0 dB", "Apply", false, false, false, false, true },
        { "capturing target", inputs (3, 0, 2, true, true, 4, false), "Capturing target...", "Match: +0.0 dB", "Apply", false, false, false, false, true },
        { "reference held", inputs (3, 0, 0, false, true, 4, false), "Ref: Funk Swirl", "Match: +0.0 dB", "Apply", false, false, false, true, true },
        { "pending match", inputs (3, 1.26f, 0, false, true, 4, false), "Ref: Funk Swirl", "Match: +1.3 dB", "Save", false, false, false, true, true },
        { "pending match, no reference", inputs (3, -2.34f, 0, false, false, 0, false), "Match ready to save", "Match: -2.3 dB", "Save", false, false, false, true, true },
        { "trim within 0.01 dB", inputs (3, 0.01f, 0, false, false, 0, false), "Ref: -", "Match: +0.0 dB", "Set Ref", false, false, false, true, false },
    };
    for (const auto& c : cases)
    {
        SCOPED_TRACE (c.what);
        const auto v = describeScenePanel (c.in);
        EXPECT_EQ (v.referenceText, c.reference);
        EXPECT_EQ (v.matchText, c.match);
        EXPECT_EQ (v.matchButtonText, c.button);
        EXPECT_EQ (v.saveEnabled, c.save);
        EXPECT_EQ (v.renameEnabled, c.rename);
        EXPECT_EQ (v.deleteEnabled, c.del);
        EXPECT_EQ (v.matchEnabled, c.matchOn);
        EXPECT_EQ (v.resetEnabled, c.reset);
    }
}
} // namespace
} // namespace rigforge
