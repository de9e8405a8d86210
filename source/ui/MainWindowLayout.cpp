/*
 * Turns a window size into every rectangle of the main window using integer arithmetic only.
 * computeMainWindowLayout works in a frame 20 pixels smaller (W, H) and caps the header band at
 * 130. It then fills, in order, the header knobs, the quick-start card, row 1, the two pedal rows,
 * the TREMVERB split and the bottom bar, because later steps read rectangles or offsets that
 * earlier ones fixed. Row 1 also places the IR VOICE and voicing contents inside the boxes it has
 * just set. trimmedColumn cuts each column 8 pixels narrower than its slot and clamps negative
 * sizes to zero.
 */
#include "ui/MainWindowLayout.h"

#include <cmath>

namespace rigforge
{
namespace
{
constexpr int kMargin = 14;
constexpr int kGap = 6;
constexpr int kTrim = 8;
constexpr int kRowHeight = 190; // pedal rows, before the trim
constexpr int kKnobWidth = 54;
constexpr int kVoicePillHeight = 24;

int nonNegative (int v) noexcept { return juce::jmax (0, v); }

/** A column of `columnWidth` at x, trimmed by 8 pixels, `height` high. */
juce::Rectangle<int> trimmedColumn (int x, int y, int columnWidth, int height)
{
    return { x, y, nonNegative (columnWidth - kTrim), nonNegative (height) };
}

// The slots are spaced 64 apart starting at W - 288, so the 54-wide knobs leave 10 pixels between
// them; with W = 1180 the slots start at 892, 956, 1020 and 1084.
void layOutHeaderKnobs (MainWindowLayout& layout, int W)
{
    for (int i = 0; i < 4; ++i)
    {
        const int x = W - 288 + 64 * i;
        layout.headerKnobs[(size_t) i] = { { x, 16, kKnobWidth, 16 }, { x, 36, kKnobWidth, 54 }, { x, 92, kKnobWidth, 16 } };
    }
}

// roomRightOfColumn is what row 1 has left after this column and its gap; below 17 pixels the
// pills use the tighter 24-pixel pitch.
void layOutIrVoice (MainWindowLayout& layout, int roomRightOfColumn)
{
    const auto box = layout.irVoiceBox;
    layout.irVoiceLabel = { box.getX() + 4, box.getY() + 8, nonNegative (box.getWidth() - 8), 18 };

    // The stack is centred between the label and the box's bottom padding.
    const bool narrow = roomRightOfColumn < 17;
    const int pitch = narrow ? kVoicePillHeight : 30;
    const int stackHeight = 3 * pitch + kVoicePillHeight;
    const int top = layout.irVoiceLabel.getBottom();
    const int space = box.getBottom() - 8 - top;
    // With a 202-high box at y 144, the label ends at 170, space is 168 and the stack is 114, so
    // the pills sit at 197, 227, 257 and 287.
    const int first = top + (space - stackHeight) / 2;
    for (int i = 0; i < 4; ++i)
    {
        // In the narrow case pills 1 to 3 move up 6 pixels, so pill 1 starts 18 below pill 0 and
        // the rest follow it at the 24-pixel pitch.
        const int lift = (narrow && i > 0) ? 6 : 0;
        layout.voicePills[(size_t) i] = { box.getX() + 4, first + pitch * i - lift, nonNegative (box.getWidth() - 8), kVoicePillHeight };
    }
}

void layOutVoicing (MainWindowLayout& layout)
{
    const auto box = layout.voicingBox;
    const int innerX = box.getX() + 8;
    const int innerW = nonNegative (box.getWidth() - 16);
    layout.voicingLabel = { innerX, box.getY() + 8, innerW, 18 };
    layout.sweetenLabel = { innerX, layout.voicingLabel.getBottom() + 2, innerW, 14 };
    // The pills sit 8 pixels above the box's bottom edge, 60 wide, against the inner left and
    // right edges.
    const int pillY = box.getBottom() - 8 - 28;
    layout.deepPill = { innerX, pillY, 60, 28 };
    layout.brightPill = { innerX + innerW - 60, pillY, 60, 28 };

    // The knob sits between the caption and the pills, 2 pixels clear of the pills.
    const juce::Rectangle<int> space { innerX, layout.sweetenLabel.getBottom(), innerW,
                                       nonNegative (pillY - 2 - layout.sweetenLabel.getBottom()) };
    // The knob is square and at most 84 wide; for a 142 x 202 box the space is 126 x 122, so the
    // side is 84, inset 21 across and 19 down.
    const int side = juce::jmin (84, space.getWidth(), space.getHeight());
    layout.voicingKnob = { space.getX() + (space.getWidth() - side) / 2, space.getY() + (space.getHeight() - side) / 2, side, side };
}

// Row 1 starts 14 below the header band and gets at most 210 of the height under it, less the
// trim; x advances by each full slot plus the gap while rest counts down from W.
void layOutRow1 (MainWindowLayout& layout, int W, int H, int h0)
{
    const int y = h0 + 14;
    const int height = juce::jmin (H - h0, 210) - kTrim;
    int x = kMargin;
    int rest = W;

    const int scene = juce::jmin (rest, 210);
    layout.sceneBox = trimmedColumn (x, y, scene, height);
    x += scene + kGap;
    rest -= scene + kGap;

    const int eq = juce::jmin (rest, 430);
    layout.eqPanel = trimmedColumn (x, y, eq, height);
    x += eq + kGap;
    rest -= eq + kGap;

    const int irVoice = juce::jmin (rest, 110);
    layout.irVoiceBox = trimmedColumn (x, y, irVoice, height);
    x += irVoice + kGap;
    rest -= irVoice + kGap;

    // The voicing column keeps one more gap of room; with W = 1180 the columns are 210, 430, 110
    // and 150 wide at x 14, 230, 666 and 782, and rest is 412 when the IR VOICE pills are laid
    // out.
    const int voicing = juce::jmin (rest - kGap, 150);
    layout.voicingBox = trimmedColumn (x, y, voicing, height);

    // Both helpers read the boxes set just above, so they must run after them.
    layOutIrVoice (layout, rest);
    layOutVoicing (layout);
}
} // namespace

// Maps -42 to +6 dBFS linearly onto 0 to 1, then applies a 0.82 power so low levels fill more of
// the ring; -18 dB gives 0.5 before the curve and about 0.57 after it.
float meterRingLevel (float decibels) noexcept
{
    const float x = (decibels + 42.0f) / 48.0f;
    if (! (x >= 0.0f)) // also catches NaN
        return 0.0f;
    if (x > 1.0f)
        return 1.0f;
    return std::pow (x, 0.82f);
}

void layOutTremverb (juce::Rectangle<int> box, juce::Rectangle<int>& trem, juce::Rectangle<int>& reverb, int& dividerX)
{
    const int bw = box.getWidth();
    const int bh = box.getHeight();
    // Below 436 pixels TREM takes up to 160; from 436 up it takes the smaller of box - 176 and
    // half the inner width less 50, so both branches give 160 at 435 and 436, and a 600-wide box
    // gets 242.
    const int tw = bw < 436 ? juce::jmin (bw - 12, 160)
                            : juce::jmin (juce::jmax (bw - 12, 324) - 164, (bw - 16) / 2 - 50);
    const int y = box.getY() + 22;
    const int h = nonNegative (bh - 28);
    trem = { box.getX() + 6, y, nonNegative (tw), h };
    const int reverbX = trem.getRight() + 4;
    reverb = { reverbX, y, nonNegative (box.getRight() - 6 - reverbX), h };
    // The divider sits 2 pixels right of TREM's right edge, in the middle of the 4-pixel gap
    // before REVERB.
    dividerX = box.getX() + tw + 8;
}

QuickStartLayout computeQuickStartLayout (int W, int h0, float lineHeight)
{
    // The card is 480 wide below W 1120, grows one-for-one up to 619, and is 620 from W 1260; so
    // the title is always 320 wide and the close button always starts at ox + cw - 56.
    const int cw = W < 1120 ? 480 : (W < 1260 ? W - 640 : 620);
    // t is the body's height for five lines plus 26; the card is 146 taller than the body, held
    // between 244 and 280, and the body is capped at 134. A 16-pixel line gives t = 106 and a
    // 252-high card.
    const int t = (int) std::ceil (5.0f * lineHeight + 26.0f);
    const int ch = t < 98 ? 244 : (t < 134 ? t + 146 : 280);
    const int ox = W / 2 - cw / 2;
    const int y0 = h0 - 8;

    QuickStartLayout q;
    q.card = { ox + 10, y0 + 30, cw, ch };
    q.title = { ox + 52, y0 + 60, juce::jmin (cw - 72, 320), 34 };
    q.close = { ox + cw - 20 - juce::jmin (cw - 72 - 320, 36), y0 + 60, 36, 34 };
    q.body = { ox + 52, y0 + 102, cw - 72, juce::jmin (t, ch - 146) };
    q.manual = { ox + 52, y0 + 224, 110, 28 };
    q.openSettings = { ox + cw - 20 - 116, y0 + 224, 116, 28 };
    return q;
}

MainWindowLayout computeMainWindowLayout (int width, int height, float lineHeight)
{
    const int W = nonNegative (width - 20);
    const int H = nonNegative (height - 20);
    const int h0 = juce::jmin (H, 130);

    MainWindowLayout layout;
    layout.headerBar = { 16, 14, W - 12, h0 < 8 ? 0 : h0 - 8 };
    layout.headerInfoRight = W < 315 ? 0 : W - 314;
    layOutHeaderKnobs (layout, W);
    layout.quickStart = computeQuickStartLayout (W, h0, lineHeight);
    layOutRow1 (layout, W, H, h0);

    // Row 2: COMP, BOOST, BB, GOLD DRIVE, and the drive-order tile against the right edge.
    const int rightEdge = kMargin + W;
    // Row 2 starts one gap below row 1's untrimmed slot, using the same y and height that
    // layOutRow1 used.
    const int row2Y = h0 + 14 + juce::jmin (H - h0, 210) + kGap;
    const int rowPanelHeight = kRowHeight - kTrim;
    int x = kMargin;
    const std::array<int, 4> row2Widths { 230, 150, 230, 230 };
    const std::array<int, 4> row2Pedals { MainWindowLayout::comp, MainWindowLayout::boost, MainWindowLayout::bb, MainWindowLayout::goldDrive };
    for (size_t i = 0; i < row2Widths.size(); ++i)
    {
        layout.pedals[(size_t) row2Pedals[i]] = trimmedColumn (x, row2Y, row2Widths[i], rowPanelHeight);
        // There is no gap after the last pedal, so x ends at 14 + 840 + 18 = 872; the drive-order
        // tile takes up to 84 of the room left before the right edge and is drawn 8 narrower after
        // the trim.
        x += row2Widths[i] + (i + 1 < row2Widths.size() ? kGap : 0);
    }
    const int tileWidth = juce::jmin (nonNegative (rightEdge - x), 84);
    layout.driveOrderTile = trimmedColumn (rightEdge - tileWidth, row2Y, tileWidth, rowPanelHeight);

    // Row 3: CHORUS, DELAY, and the TREMVERB box with the rest.
    const int row3Y = row2Y + kRowHeight + kGap;
    layout.pedals[MainWindowLayout::chorus] = trimmedColumn (kMargin, row3Y, 150, rowPanelHeight);
    layout.pedals[MainWindowLayout::delay] = trimmedColumn (kMargin + 150 + kGap, row3Y, 220, rowPanelHeight);
    // TREMVERB starts after CHORUS, DELAY and their gaps, at x 396, and takes everything up to the
    // right edge.
    const int tremverbX = kMargin + 150 + kGap + 220 + kGap;
    layout.tremverbBox = trimmedColumn (tremverbX, row3Y, rightEdge - tremverbX, rowPanelHeight);
    layOutTremverb (layout.tremverbBox, layout.pedals[MainWindowLayout::trem], layout.pedals[MainWindowLayout::reverb],
                    layout.tremverbDividerX);

    // The bottom bar and its pills, centred on the bar's mid-point.
    const int barY = row3Y + kRowHeight;
    layout.bottomBar = { kMargin, barY, nonNegative (W - kTrim), nonNegative (H + 10 - barY) };
    // The three pills span a - 132 to a + 184 with 10-pixel gaps; for even W their mid-point a +
    // 26 equals W / 2 + 10, which is the bar's centre 14 + (W - 8) / 2.
    const int a = (W - 32) / 2;
    layout.tunerPill = { a - 132, barY + 4, 92, 26 };
    layout.stereoPill = { a - 30, barY + 4, 102, 26 };
    layout.phonesPill = { a + 82, barY + 4, 102, 26 };

    // The overlay is 500 x 300, centred on the full component size rather than on the reduced W
    // and H.
    layout.tunerOverlay = { width / 2 - 250, height / 2 - 150, 500, 300 };
    return layout;
}
} // namespace rigforge
