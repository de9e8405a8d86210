/*
 * Works out the scene panel's rectangles, and its texts and button states, as pure functions of
 * panel size and rig state. The layout walks rows top-down with RowCursor and splits the last
 * three rows into a button and a neighbour with splitRow. describeScenePanel turns one
 * ScenePanelInputs into one ScenePanelView.
 */
#include "ui/SceneControlPanelLayout.h"

#include <algorithm>
#include <cmath>

namespace rigforge
{
namespace
{
constexpr int kSide = 12;
constexpr int kTop = 8;
constexpr float kMatchThresholdDb = 0.01f;

/** Walks down the panel: each row takes its height when it still fits, else 0. */
struct RowCursor
{
    int y, bottom;

    // With y 8 and bottom 40, take (18, 8) returns 18 and moves y to 34. take (28, 8) then returns
    // 0 and leaves y at 34, and each later row gets 0 unless it fits.
    int take (int rowHeight, int gapAfter)
    {
        const int h = (y + rowHeight <= bottom) ? rowHeight : 0;
        y = std::min (bottom, y + h + (h > 0 ? gapAfter : 0));
        return h;
    }
};

/** A button of at most `buttonWidth` at the row's left, and something `gap` px to its right
    over the rest of the row (at most `restWidth` when given). */
void splitRow (int y, int h, int inner, int buttonWidth, int gap, int restWidth, juce::Rectangle<int>& left, juce::Rectangle<int>& right)
{
    // With inner 176 the button is 78 wide at x 12, and the rest starts at x 98 with 90 px, cut to
    // 78. With inner 50 the button takes all 50, and the rest sits at x 62 with width 0.
    const int leftWidth = std::min (inner, buttonWidth);
    const int restX = kSide + leftWidth + gap;
    int rest = std::max (0, kSide + inner - restX);
    if (restWidth > 0)
        rest = std::min (rest, restWidth);
    left = { kSide, y, leftWidth, h };
    right = { std::min (restX, kSide + inner), y, rest, h };
}
} // namespace

SceneControlPanelLayout layoutSceneControlPanel (int width, int height)
{
    SceneControlPanelLayout l;
    // Two 12 px side margins; widths under 25 give no inner width rather than a negative one.
    const int inner = width < 25 ? 0 : width - 24;
    // The bottom is never above the top margin, so a tiny or negative height just yields
    // zero-height rows. All rows fit from a height of 173 (8 + 165).
    RowCursor rows { kTop, std::max (kTop, height) };

    int y = rows.y;
    l.title = { kSide, y, inner, rows.take (18, 8) };
    y = rows.y;
    l.selector = { kSide, y, inner, rows.take (28, 8) };
    y = rows.y;
    l.save = { kSide, y, std::min (inner, 74), rows.take (22, 5) };
    y = rows.y;
    int h = rows.take (22, 6);
    splitRow (y, h, inner, 78, 8, 78, l.rename, l.remove);
    y = rows.y;
    h = rows.take (22, 4);
    splitRow (y, h, inner, 74, 8, 0, l.match, l.referenceLabel);
    y = rows.y;
    h = rows.take (22, 0);
    splitRow (y, h, inner, 74, 8, 0, l.reset, l.matchLabel);
    return l;
}

// A trim of 0.005 dB counts as no match; 0.02 dB counts as one to save.
bool hasMatchToSave (float matchTrimDb) noexcept { return std::abs (matchTrimDb) > kMatchThresholdDb; }
bool isUserSceneIndex (int scene) noexcept { return scene >= 7 && scene <= 14; }

ScenePanelView describeScenePanel (const ScenePanelInputs& in)
{
    ScenePanelView view;
    view.referenceText = "Ref: -";
    view.matchButtonText = "Set Ref";

    const bool capturing = in.matchMode != 0;
    // Only scenes 1 to 14 can be named as the reference.
    const bool namedReference = in.referenceValid && in.referenceScene >= 1 && in.referenceScene <= 14;
    const bool toSave = hasMatchToSave (in.matchTrimDb);

    if (in.scene >= 1)
    {
        if (capturing)
        {
            const bool reference = in.matchMode == 1;
            view.referenceText = in.playing ? (reference ? "Capturing reference..." : "Capturing target...")
                                            : (reference ? "Waiting for reference..." : "Waiting for target...");
            view.matchButtonText = reference ? "Set Ref" : "Apply";
        }
        else if (! toSave)
        {
            if (namedReference)
            {
                view.referenceText = "Ref: " + in.referenceName;
                view.matchButtonText = "Apply";
            }
        }
        else
        {
            view.referenceText = namedReference ? "Ref: " + in.referenceName : juce::String ("Match ready to save");
            view.matchButtonText = "Save";
        }
        // A trim of -0.0 compares equal to 0 and prints as +0.0 dB; -1.26 prints as Match: -1.3
        // dB.
        view.matchText = "Match: " + juce::String (in.matchTrimDb >= 0.0f ? "+" : "") + juce::String (in.matchTrimDb == 0.0f ? 0.0f : in.matchTrimDb, 1) + " dB";
    }
    else
    {
        view.matchText = "Match: -";
    }

    const bool userSlot = isUserSceneIndex (in.scene);
    view.saveEnabled = userSlot;
    view.renameEnabled = userSlot;
    view.deleteEnabled = userSlot && in.slotHasData;
    // Match is disabled during a capture, though its text still names the step. Reset needs a trim
    // to save or a valid reference.
    view.matchEnabled = in.scene >= 1 && ! capturing;
    view.resetEnabled = toSave || in.referenceValid;
    return view;
}
} // namespace rigforge
