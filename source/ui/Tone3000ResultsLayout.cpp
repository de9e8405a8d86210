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
    l.toneList = area.removeFromLeft (kToneListWidth);
    area.removeFromLeft (kColumnGap);
    l.detailsTitle = area.removeFromTop (28);
    l.detailsMeta = area.removeFromTop (24);
    area.removeFromTop (10);
    if (in.variantsShown)
    {
        l.variantsLabel = area.removeFromTop (18);
        l.variantList = area.removeFromTop (tone3000VariantListHeight (in.variantCount));
        area.removeFromTop (10);
    }
    l.descriptionLabel = area.removeFromTop (18);
    l.description = area;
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
