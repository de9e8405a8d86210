#include "ui/Tone3000ResultsLayout.h"

namespace rigforge
{
namespace
{
constexpr int kLeft = 26;
constexpr int kTop = 24;
constexpr int kTitleHeight = 26;
constexpr int kSummaryHeight = 22;
constexpr int kBusyRowHeight = 22;
constexpr int kBusyLabelWidth = 148;
constexpr int kStripHeight = 64;
constexpr int kButtonWidth = 140;
constexpr int kCloseWidth = 110;
constexpr int kButtonGap = 8;
constexpr int kToneListWidth = 350;
constexpr int kColumnGap = 14;
// The panels' frames: from y = 88 to 88 above the bottom; the left one 334 wide from x = 32, the
// right one from x = 382 to 27 from the right edge (the overlay's one panel spans both).
constexpr int kPanelTop = 88;
constexpr int kPanelsVerticalMargins = 176;
constexpr int kLeftPanelX = 32, kLeftPanelWidth = 334;
constexpr int kRightPanelX = 382, kRightPanelMargins = 409;
constexpr int kOverlayPanelMargins = 64;
// How far the tone list keeps inside its frame, and the details inside theirs.
constexpr int kToneListInset = 6;
constexpr int kDetailsInset = 8;

juce::Rectangle<int> sized (int x, int y, int w, int h)
{
    return { x, y, juce::jmax (0, w), juce::jmax (0, h) };
}

void placeButtons (Tone3000ResultsLayout& l, const Tone3000ResultsLayoutInput& in, juce::Rectangle<int> row)
{
    auto fromRight = row;
    l.close = fromRight.removeFromRight (kCloseWidth);
    fromRight.removeFromRight (kButtonGap);
    l.openTonePage = fromRight.removeFromRight (kButtonWidth);
    fromRight.removeFromRight (kButtonGap);
    l.loadSelected = fromRight.removeFromRight (kButtonWidth);

    auto fromLeft = row;
    if (in.hasNewSearch)
    {
        l.newSearch = fromLeft.removeFromLeft (kButtonWidth);
        fromLeft.removeFromLeft (kButtonGap);
    }
    if (in.hasNextPageFetcher)
        l.loadMore = fromLeft.removeFromLeft (kButtonWidth);
}

void placeDetails (Tone3000ResultsLayout& l, const Tone3000ResultsLayoutInput& in, juce::Rectangle<int> area)
{
    const int panelHeight = in.height - kPanelsVerticalMargins;
    l.leftPanel = sized (kLeftPanelX, kPanelTop, kLeftPanelWidth, panelHeight);
    l.rightPanel = sized (kRightPanelX, kPanelTop, in.width - kRightPanelMargins, panelHeight);

    // The tone list inside its frame (and below the busy row while loading more).
    l.toneList = l.leftPanel.reduced (kToneListInset).getIntersection (area);

    // The details column starts 14 right of the tone list's column; its title sits on the right
    // frame's top edge, and its lists and description end inside the frame.
    auto column = area.withTrimmedLeft (kToneListWidth + kColumnGap);
    column = column.withRight (juce::jmax (column.getX(), juce::jmin (column.getRight(), l.rightPanel.getRight() - kDetailsInset)));
    column = column.withBottom (juce::jmax (column.getY(), juce::jmin (column.getBottom(), l.rightPanel.getBottom() - kDetailsInset)));
    l.detailsTitle = column.removeFromTop (28);
    l.detailsMeta = column.removeFromTop (24);
    column.removeFromTop (10);
    if (in.variantsShown)
    {
        l.variantsLabel = column.removeFromTop (18);
        l.variantList = column.removeFromTop (tone3000VariantListHeight (in.variantCount));
        column.removeFromTop (10);
    }
    l.descriptionLabel = column.removeFromTop (18);
    l.description = column;
}

void placeOverlay (Tone3000ResultsLayout& l, const Tone3000ResultsLayoutInput& in, juce::Rectangle<int> area)
{
    const int room = juce::jmax (0, in.width - 92);
    const int F = juce::jmin (room, 460);
    const int x = room / 2 - F / 2 + 46;
    const int yc = area.getY() + juce::jmax (0, area.getHeight() - 24) / 2;
    l.overlayTitle = { x, yc - 48, F, 32 };
    l.overlayText = { x, yc - 10, F, 20 };
    l.progressBar = { x, yc + 28, F, 14 };
    l.leftPanel = sized (kLeftPanelX, kPanelTop, in.width - kOverlayPanelMargins, in.height - kPanelsVerticalMargins);
}
} // namespace

int tone3000VariantListHeight (int count) noexcept
{
    if (count < 3)
        return 84;
    if (count >= 7)
        return 188;
    return juce::jmin (30 * count + 4, 184);
}

Tone3000ResultsLayout computeTone3000ResultsLayout (const Tone3000ResultsLayoutInput& in) noexcept
{
    Tone3000ResultsLayout l;
    const int CW = juce::jmax (0, in.width - 52);
    const int CH = juce::jmax (0, in.height - 48);
    juce::Rectangle<int> area (kLeft, kTop, CW, CH);

    l.title = area.removeFromTop (kTitleHeight);
    l.summary = area.removeFromTop (kSummaryHeight);

    if (in.busy && ! in.overlay)
    {
        auto row = area.removeFromTop (kBusyRowHeight);
        l.busyLabel = row.removeFromLeft (kBusyLabelWidth);
        row.removeFromLeft (10);
        const int barWidth = juce::jlimit (0, 170, juce::jmin (CW, 340) - 158);
        l.progressBar = row.removeFromLeft (barWidth).withSizeKeepingCentre (barWidth, juce::jmin (10, row.getHeight()));
    }

    // The strip takes its 64 from the bottom; the buttons leave 10 above and 12 below.
    const auto strip = area.removeFromBottom (kStripHeight);
    placeButtons (l, in, { strip.getX(), strip.getY() + 10, strip.getWidth(), juce::jmax (0, strip.getHeight() - 22) });

    if (in.overlay)
        placeOverlay (l, in, area);
    else
        placeDetails (l, in, area);
    return l;
}
} // namespace rigforge
