// Where the results browser's children go: every expected rectangle below is worked out from the
// documented formulas (content width W - 52, height H - 48, left edge 26, a 64-high button strip
// at the bottom, a 350-wide tone list and a details column 14 to its right).

#include <gtest/gtest.h>

#include "ui/Tone3000ResultsLayout.h"

namespace rigforge
{
namespace
{
using R = juce::Rectangle<int>;

// Builds the baseline layout input with two variants and both optional buttons present. Busy and
// overlay keep their defaults, which the normal-state test expects to give neither a busy row nor
// an overlay.
Tone3000ResultsLayoutInput input (int W, int H)
{
    Tone3000ResultsLayoutInput in;
    in.width = W;
    in.height = H;
    in.variantCount = 2;
    in.hasNewSearch = true;
    in.hasNextPageFetcher = true;
    return in;
}

void expectButtons (const Tone3000ResultsLayout& l, int W, int y, int h)
{
    // The content's right edge is 26 + (W - 52) = W - 26. Close sits flush against it, then Open
    // Tone Page and Load Selected step leftwards with 8-pixel gaps, while New Search and Load More
    // start at the left edge. At W 920 the right edge is 894, so Close is at 784, Open Tone Page
    // at 636 and Load Selected at 488.
    const int right = 26 + (W - 52);
    EXPECT_EQ (l.close, R (right - 110, y, 110, h));
    EXPECT_EQ (l.openTonePage, R (right - 110 - 8 - 140, y, 140, h));
    EXPECT_EQ (l.loadSelected, R (right - 110 - 8 - 140 - 8 - 140, y, 140, h));
    EXPECT_EQ (l.newSearch, R (26, y, 140, h));
    EXPECT_EQ (l.loadMore, R (26 + 140 + 8, y, 140, h));
}

TEST (Tone3000ResultsLayout, NormalStateFollowsTheFormulas)
{
    for (const auto& [W, H] : std::vector<std::pair<int, int>> { { 920, 560 }, { 1200, 700 }, { 800, 480 } })
    {
        const int CW = W - 52, CH = H - 48;
        const auto l = computeTone3000ResultsLayout (input (W, H));
        EXPECT_EQ (l.title, R (26, 24, CW, 26));
        EXPECT_EQ (l.summary, R (26, 50, CW, 22));
        EXPECT_TRUE (l.busyLabel.isEmpty() && l.progressBar.isEmpty());
        EXPECT_TRUE (l.overlayTitle.isEmpty() && l.overlayText.isEmpty());

        // At 920 x 560 the content is 512 high, so rest = 512 - 48 - 64 = 400. The button strip
        // then starts at 72 + 400 + 10 = 482 and is 64 - 22 = 42 high, the same values the
        // optional-buttons test checks.
        const int y = 72, rest = CH - 48 - 64; // the height between the summary and the button strip
        expectButtons (l, W, y + rest + 10, 64 - 22);
        // The frames: (32, 88, 334, H - 176) and (382, 88, W - 409, H - 176). The tone list keeps
        // 6 inside the left one; the details column runs from 14 right of the tone list's
        // 350-wide column to 8 inside the right frame, and down to 8 above its bottom.
        EXPECT_EQ (l.leftPanel, R (32, 88, 334, H - 176));
        EXPECT_EQ (l.rightPanel, R (382, 88, W - 409, H - 176));
        EXPECT_EQ (l.toneList, R (38, 94, 322, H - 188));
        // The details column's left edge is 390 at every width, and its width is W - 35 - 390. At
        // W 920 that is 495, the width the hidden-variants test uses.
        const int dx = 26 + 350 + 14, dw = (W - 27 - 8) - dx;
        EXPECT_EQ (l.detailsTitle, R (dx, y, dw, 28));
        EXPECT_EQ (l.detailsMeta, R (dx, y + 28, dw, 24));
        EXPECT_EQ (l.variantsLabel, R (dx, y + 62, dw, 18));
        EXPECT_EQ (l.variantList, R (dx, y + 80, dw, 84));
        EXPECT_EQ (l.descriptionLabel, R (dx, y + 174, dw, 18));
        // The description fills the space down to H - 96. At 920 x 560 it starts at 72 + 192 = 264
        // and is 464 - 264 = 200 high.
        EXPECT_EQ (l.description, R (dx, y + 192, dw, (H - 96) - (y + 192))) << W << "x" << H;
    }
}

TEST (Tone3000ResultsLayout, ListsAndTextsStayInsideTheirFrames)
{
    // Hidden parts get empty bounds, so they count as inside. The one-pixel reduction makes a part
    // clear the frame's border line, not merely touch it.
    const auto inside = [] (R inner, R frame) {
        return inner.isEmpty() || frame.reduced (1).contains (inner);
    };
    for (const auto& [W, H] : std::vector<std::pair<int, int>> { { 920, 560 }, { 1200, 700 }, { 800, 480 } })
        for (const int variants : { 1, 4, 9 })
            for (const bool busy : { false, true })
            {
                SCOPED_TRACE (juce::String (W) + "x" + juce::String (H) + " variants " + juce::String (variants)
                              + (busy ? " loading more" : ""));
                auto in = input (W, H);
                in.variantCount = variants;
                in.busy = busy;
                const auto l = computeTone3000ResultsLayout (in);
                EXPECT_TRUE (inside (l.toneList, l.leftPanel)) << l.toneList.toString() << " in " << l.leftPanel.toString();
                // Both panels' contents start level: the tone list not above the details frame.
                EXPECT_EQ (l.leftPanel.getY(), l.rightPanel.getY());
                // The tone list may start lower than the details frame but never above it.
                EXPECT_GE (l.toneList.getY(), l.rightPanel.getY());
                for (const auto& part : { l.detailsMeta, l.variantsLabel, l.variantList, l.descriptionLabel, l.description })
                    EXPECT_TRUE (inside (part, l.rightPanel)) << part.toString() << " in " << l.rightPanel.toString();
                // The details title sits on the frame's top edge, within its sides.
                EXPECT_GT (l.detailsTitle.getX(), l.rightPanel.getX());
                // The title is only checked against the frame's sides, because it straddles the
                // frame's top edge rather than sitting inside it.
                EXPECT_LT (l.detailsTitle.getRight(), l.rightPanel.getRight());
            }
}

TEST (Tone3000ResultsLayout, VariantListHeightGrowsWithTheVariants)
{
    struct Case { int count, height; };
    // The cases go 2 → 84 and 3 → 94, then add 30 per variant up to 184 at six. From seven on the
    // height stays at 188, so a long variant list scrolls instead of pushing the description down.
    for (const auto& c : std::vector<Case> { { 2, 84 }, { 3, 94 }, { 4, 124 }, { 5, 154 }, { 6, 184 }, { 7, 188 }, { 30, 188 } })
    {
        EXPECT_EQ (tone3000VariantListHeight (c.count), c.height) << c.count;
        auto in = input (920, 560);
        in.variantCount = c.count;
        const auto l = computeTone3000ResultsLayout (in);
        EXPECT_EQ (l.variantList.getHeight(), c.height);
        // The description label follows the variant list with a 10-pixel gap. With two variants,
        // the list ends at 72 + 80 + 84 = 236, so the label sits at 246.
        EXPECT_EQ (l.descriptionLabel.getY(), 72 + 62 + 18 + c.height + 10);
    }
}

TEST (Tone3000ResultsLayout, HiddenVariantsLetTheDescriptionFollowTheDetails)
{
    auto in = input (920, 560);
    in.variantsShown = false;
    in.variantCount = 1;
    const auto l = computeTone3000ResultsLayout (in);
    EXPECT_TRUE (l.variantsLabel.isEmpty() && l.variantList.isEmpty());
    // With the variants hidden, the label moves up to 10 below the meta line, whose bottom is 72 +
    // 28 + 24 = 124, so the label is at 134. The description text starts at 152, where the
    // variants label would have ended.
    EXPECT_EQ (l.descriptionLabel, R (390, l.detailsMeta.getBottom() + 10, 495, 18));
    EXPECT_EQ (l.description, R (390, 72 + 62 + 18, 495, (560 - 96) - (72 + 62 + 18)));
}

TEST (Tone3000ResultsLayout, OptionalButtonsGetEmptyBounds)
{
    auto in = input (920, 560);
    in.hasNewSearch = false;
    in.hasNextPageFetcher = false;
    auto l = computeTone3000ResultsLayout (in);
    EXPECT_TRUE (l.newSearch.isEmpty());
    EXPECT_TRUE (l.loadMore.isEmpty());
    // Without either optional button, Close keeps its place: 894 - 110 = 784 across and 482 down.
    EXPECT_EQ (l.close, R (784, 482, 110, 42));

    in.hasNextPageFetcher = true; // without "New Search", "Load 12 More" starts at the left edge
    l = computeTone3000ResultsLayout (in);
    EXPECT_EQ (l.loadMore, R (26, 482, 140, 42));
}

TEST (Tone3000ResultsLayout, LoadingMoreAddsTheBusyRowUnderTheSummary)
{
    // The progress bar starts at 26 + 148 + 10 = 184 and is at most 170 wide. At W 300 the content
    // is 248 wide, the label and gap take 158, and that leaves 90. At W 200 nothing is left, so
    // the bar is empty.
    for (const auto& [W, barWidth] : std::vector<std::pair<int, int>> { { 920, 170 }, { 300, 248 - 158 }, { 200, 0 } })
    {
        auto in = input (W, 560);
        in.busy = true;
        const auto l = computeTone3000ResultsLayout (in);
        // The busy label is 148 wide unless the content is narrower than that.
        EXPECT_EQ (l.busyLabel, R (26, 72, juce::jmin (148, W - 52), 22));
        if (barWidth > 0)
            EXPECT_EQ (l.progressBar, R (26 + 148 + 10, 78, barWidth, 10)) << W;
        else
            EXPECT_TRUE (l.progressBar.isEmpty());
        // The 22-high busy row comes out of the room above the buttons. The strip starts at 94 +
        // 378 + 10 = 482, so the buttons do not move when loading starts.
        const int rest = 512 - 48 - 22 - 64;
        // The tone list keeps its normal origin under the busy row. Only its width shrinks, to W -
        // 64, when the window is narrower than the usual 322-wide list allows.
        EXPECT_EQ (l.toneList, R (38, 94, juce::jmin (322, W - 64), 560 - 188)) << W;
        EXPECT_EQ (l.close.getY(), 94 + rest + 10);
    }
}

TEST (Tone3000ResultsLayout, FirstLoadShowsTheCentredOverlay)
{
    for (const auto& [W, H] : std::vector<std::pair<int, int>> { { 920, 560 }, { 921, 600 }, { 500, 400 }, { 80, 300 } })
    {
        auto in = input (W, H);
        in.busy = true;
        in.overlay = true;
        const auto l = computeTone3000ResultsLayout (in);
        // The overlay column is W - 92 wide, clamped at zero, and capped at 460. It is then
        // centred about x 46 + room / 2. At W 80 the room is 0, so every overlay rectangle is 0
        // wide at x 46.
        const int room = juce::jmax (0, W - 92);
        const int F = juce::jmin (room, 460);
        const int x = room / 2 - F / 2 + 46;
        const int rest = juce::jmax (0, H - 48 - 48 - 64);
        const int yc = 72 + juce::jmax (0, rest - 24) / 2;
        EXPECT_EQ (l.overlayTitle, R (x, yc - 48, F, 32)) << W << "x" << H;
        EXPECT_EQ (l.overlayText, R (x, yc - 10, F, 20));
        EXPECT_EQ (l.progressBar, R (x, yc + 28, F, 14));
        EXPECT_TRUE (l.busyLabel.isEmpty());
        // The overlay replaces the browser, so the lists and every details part get empty bounds.
        for (const auto& r : { l.toneList, l.detailsTitle, l.detailsMeta, l.variantsLabel, l.variantList, l.descriptionLabel, l.description })
            EXPECT_TRUE (r.isEmpty()) << r.toString();
    }
    // 920 x 560 worked out by hand: F = 460 at x 230; yc = 72 + (400 - 24) / 2 = 260.
    auto in = input (920, 560);
    in.busy = in.overlay = true;
    EXPECT_EQ (computeTone3000ResultsLayout (in).overlayTitle, R (230, 212, 460, 32));
}

TEST (Tone3000ResultsLayout, TinySizesGiveNoNegativeBounds)
{
    // The sizes run down to 0 x 0, where every subtraction in the formulas would go negative
    // unless it were clamped.
    for (const auto& [W, H] : std::vector<std::pair<int, int>> { { 0, 0 }, { 30, 20 }, { 100, 90 }, { 400, 130 } })
        for (const bool overlay : { false, true })
        {
            auto in = input (W, H);
            in.busy = overlay;
            in.overlay = overlay;
            const auto l = computeTone3000ResultsLayout (in);
            for (const auto& r : { l.title, l.summary, l.busyLabel, l.progressBar, l.overlayTitle, l.overlayText, l.toneList,
                                   l.detailsTitle, l.detailsMeta, l.variantsLabel, l.variantList, l.descriptionLabel,
                                   l.description, l.loadSelected, l.openTonePage, l.newSearch, l.loadMore, l.close })
                EXPECT_TRUE (r.getWidth() >= 0 && r.getHeight() >= 0) << W << "x" << H << " " << r.toString();
        }
}
} // namespace
} // namespace rigforge
