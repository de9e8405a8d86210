/*
 * Computes every rectangle of the EQ panel from its size alone, with no components involved. A
 * 6-pixel inset is taken from each side. The title band and the control row are placed first, and
 * the band area gets whatever height is left. Its five columns are then placed, and layOutColumn
 * splits each of them into name, fader and value.
 */
#include "ui/EQPanelLayout.h"

namespace rigforge
{
namespace
{
constexpr int kInset = 6;
constexpr int kTitleBand = 22;
constexpr int kControlRowHeight = 28;
constexpr int kEqPillWidth = 74, kResetWidth = 64, kPresetWidth = 150, kPositionWidth = 110;
constexpr int kPillGap = 4, kBoxGap = 8;
constexpr int kBandAreaGap = 6;
constexpr int kColumnWidth = 58;
constexpr int kMaxColumnGap = 6;
// Width assumed for the whole block of columns when centring it in a wide panel.
constexpr int kColumnsSpan = 322;
constexpr int kTextHeight = 16;

/** Takes up to `wanted` pixels from what is left of the row. */
int take (int& rest, int wanted)
{
    const int taken = juce::jmin (rest, wanted);
    rest -= taken;
    return taken;
}

void layOutColumn (EQPanelLayout& layout, int band, int x, int width)
{
    const auto area = layout.bandArea;
    const int y = area.getY();
    // Six pixels are kept above and below the texts. The name gets up to 16 px first, the value up
    // to 16 px of what remains, and the fader the rest.
    const int inner = juce::jmax (0, area.getHeight() - 12);
    const int nameHeight = juce::jmin (kTextHeight, inner);
    const int valueHeight = juce::jmin (kTextHeight, inner - nameHeight);
    // For width 58 this gives 42, and the fader below gets 38; widths of 16 or less give 0 for
    // both, never a negative value.
    const int textWidth = juce::jmax (width - 6, 10) - 10;

    // The background is inset 3 px on each side and 2 px top and bottom; jmax keeps its size from
    // going negative.
    layout.bandBackgrounds[(size_t) band] = { x + 3, y + 2, juce::jmax (0, width - 6), juce::jmax (0, area.getHeight() - 4) };
    layout.nameLabels[(size_t) band] = { x + 8, y + 6, textWidth, nameHeight };
    layout.faders[(size_t) band] = { x + 10, y + 6 + nameHeight, juce::jmax (width - 6, 14) - 14,
                                     inner - nameHeight - valueHeight };
    layout.valueLabels[(size_t) band] = { x + 8, y + 6 + inner - valueHeight, textWidth, valueHeight };
}
} // namespace

EQPanelLayout EQPanelLayout::compute (int width, int height)
{
    EQPanelLayout layout;
    // e and b are the usable width and height after a 6-pixel inset on both sides.
    const int e = juce::jmax (0, width - 12);
    const int b = juce::jmax (0, height - 12);
    const int titleBand = juce::jmin (b, kTitleBand);
    // Each cut is clamped to what is left, so a short panel squeezes the row and the band area to
    // zero height rather than a negative one.
    const int rowY = titleBand + kInset;
    const int rowHeight = juce::jmin (b - titleBand, kControlRowHeight);

    int rest = e;
    int x = kInset;
    // Each call moves x past the gap and then past the item, both taken from rest, so the four
    // controls pack left to right in call order.
    const auto nextInRow = [&] (int wanted, int gapBefore)
    {
        x += take (rest, gapBefore);
        const int w = take (rest, wanted);
        const juce::Rectangle<int> r (x, rowY, w, rowHeight);
        x += w;
        return r;
    };
    layout.eqPill = nextInRow (kEqPillWidth, 0);
    layout.resetPill = nextInRow (kResetWidth, kPillGap);
    layout.presetBox = nextInRow (kPresetWidth, kBoxGap);
    layout.positionBox = nextInRow (kPositionWidth, kBoxGap);

    const int belowRow = b - titleBand - rowHeight;
    const int areaGap = juce::jmin (belowRow, kBandAreaGap);
    layout.bandArea = { kInset, titleBand + rowHeight + areaGap + kInset, e, belowRow - areaGap };

    const int right = kInset + e;
    // Wide panels get fixed 58-pixel columns, centred, with gaps of up to 6 px; narrower ones
    // split the width into five equal columns with no gap, starting at the inset.
    const bool wide = width - 12 >= kWideMinimum;
    const int gap = wide ? juce::jmin (kMaxColumnGap, (e - kColumnsSpan) / 4) : 0;
    // At width 400, e is 388, gap is min(6, 16) = 6, and the first column starts at min(356, 21) +
    // 22 = 43.
    int columnX = wide ? juce::jmin (e - 32, (e - 4 * gap - kColumnsSpan) / 2) + 22 : kInset;
    const int columnWidth = wide ? kColumnWidth : e / kNumBands;

    std::array<int, kNumBands> columnXs {}, widths {};
    for (int band = 0; band < kNumBands; ++band)
    {
        // Clamped to the right edge, so a column that would overflow is narrowed and any column
        // after it gets width 0.
        const int w = juce::jmax (0, juce::jmin (columnWidth, right - columnX));
        columnXs[(size_t) band] = columnX;
        widths[(size_t) band] = w;
        layOutColumn (layout, band, columnX, w);
        columnX += w + gap;
    }

    // Index 3 is the fourth EQ band, the one before Master; the separator is set only when that
    // column has width.
    const int lastBand = kNumBands - 2;
    if (widths[(size_t) lastBand] > 0)
        layout.separatorX = columnXs[(size_t) lastBand] + layout.bandBackgrounds[(size_t) lastBand].getWidth() + 5;
    return layout;
}
} // namespace rigforge
