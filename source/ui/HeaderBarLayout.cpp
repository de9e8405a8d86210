/*
 * Turns a header bar size into rectangles for its buttons, labels and step arrows, and splits the
 * information row among badge, model name and calibration text. computeHeaderBarLayout puts a
 * two-column button block at the left and the settings cog at the right. Between them go the
 * information, cabinet and status texts, each stopped by the cog or by the caller's right limit.
 * layoutInfoArea uses headerBadgeWidth and fitTextWithEllipsis to size the badge and shorten the
 * model name. Results come from sizes and font measurements alone, and nothing is kept between
 * calls.
 */
#include "ui/HeaderBarLayout.h"

namespace rigforge
{
namespace
{
constexpr int kRowHeight = 28;
constexpr int kGap = 6;
constexpr int kLeft = 10;
constexpr int kTop = 4;
constexpr int kInfoLeft = 212;
} // namespace

HeaderBarLayout computeHeaderBarLayout (int W, int H, int infoRightLimit) noexcept
{
    HeaderBarLayout l;
    // A is the width inside a 10 px margin on each side. C caps the button block at 188 px, and D
    // and E split it into two columns around a gap of up to 6 px. For W = 800: A = 780, C = 188, D
    // = 91, G = 6, X2 = 107, E = 91.
    const int A = juce::jmax (0, W - 20);
    const int C = juce::jmin (A, 188);
    const int D = juce::jmin (C, (C - kGap) / 2);
    const int G = juce::jmin (C - D, kGap);
    const int X2 = D + G + kLeft;
    const int E = C - D - G;

    // Rows are handed out top down from R, the height inside 4 px margins. For H = 100 the rows
    // sit at y 4, 38 and 72 with heights 28, 28 and 24. A shorter bar shrinks the lowest rows
    // first, down to zero.
    const int R = juce::jmax (0, H - 8);
    const int h1 = juce::jmin (R, kRowHeight);
    const int g1 = juce::jmin (R - h1, kGap);
    const int y2 = h1 + g1 + kTop;
    const int h2 = juce::jmin (R - h1 - g1, kRowHeight);
    const int g2 = juce::jmin (R - h1 - g1 - h2, kGap);
    const int y3 = y2 + h2 + g2;
    const int h3 = juce::jmin (R - h1 - g1 - h2 - g2, kRowHeight);

    l.loadModel = { kLeft, kTop, D, h1 };
    l.tone3000 = { X2, kTop, E, h1 };
    l.loadCab = { kLeft, y2, D, h2 };
    l.clearCab = { X2, y2, E, h2 };
    l.clearAll = { kLeft, y3, D, h3 };
    l.cabTypeLabel = { X2, y3, E >= 7 ? E - 6 : 0, juce::jmax (0, h3) };

    // The cog takes up to 32 px at the right end, only from width the button block leaves. For W =
    // 800 it sits at x 758, and the text stops 10 px before it at 748 unless infoRightLimit is
    // positive and smaller.
    const int S = juce::jmin (A - C, 32);
    l.settings = { A - S + kLeft, kTop, S, kRowHeight };

    const int cogLimit = l.settings.getX() - 10;
    const int M = (infoRightLimit > 0 && infoRightLimit < cogLimit) ? infoRightLimit : cogLimit;
    const int L = juce::jmin (M, kInfoLeft);
    // The arrows take the right end of the model and cabinet rows when there is room for them
    // and some text; the text keeps the rest.
    const int arrows = 2 * kStepButtonWidth + kStepButtonGap;
    const int textWidth = M - L - arrows - kStepButtonsLeftGap;
    // With M = 748 and L = 212, textWidth is 478, at least the 50 px the two arrows need. So the
    // text ends at 690 and the arrows sit at 698 and 724. Without room the text runs to M and the
    // arrow rectangles stay empty.
    const bool roomForArrows = textWidth >= arrows;
    const int textRight = roomForArrows ? L + textWidth : M;
    l.info = { L, kTop, textRight - L, h1 };
    l.cabLabel = { L, y2, textRight - L, h2 };
    if (roomForArrows)
    {
        const int previousX = M - arrows, nextX = M - kStepButtonWidth;
        l.previousModel = { previousX, kTop, kStepButtonWidth, h1 };
        l.nextModel = { nextX, kTop, kStepButtonWidth, h1 };
        l.previousCab = { previousX, y2, kStepButtonWidth, h2 };
        l.nextCab = { nextX, y2, kStepButtonWidth, h2 };
    }

    // The cabinet-type box is at most 122 px wide, starting at kInfoLeft; libraryX lands 10 px
    // past its right edge.
    const int U = juce::jmin (juce::jmax (M - kInfoLeft, 0), 122);
    l.cabTypeBox = { kInfoLeft, y3, U, h3 };
    // The Library pill follows the box when the row has room for it and some of the status line.
    const int libraryX = U + 222;
    // The pill is placed only when at least twice its width is left up to M; otherwise the status
    // line starts where the pill would have been.
    const bool roomForLibrary = M - libraryX >= 2 * kLibraryButtonWidth;
    if (roomForLibrary)
        l.library = { libraryX, y3, kLibraryButtonWidth, h3 };
    const int statusX = roomForLibrary ? libraryX + kLibraryButtonWidth + kLibraryButtonGap : libraryX;
    l.debugLabel = { statusX, y3, juce::jmax (0, M - statusX), h3 };
    return l;
}

int headerBadgeWidth (int textWidth, int room) noexcept
{
    // Texts under 29 px get a fixed 42 px badge, and wider ones get 7 px of padding on each side;
    // room caps both. A 50 px text gives 64, but with room 40 it gives 40.
    return juce::jmin (room, textWidth < 29 ? 42 : textWidth + 14);
}

juce::String fitTextWithEllipsis (const juce::String& text, int room, const juce::Font& font)
{
    if (room <= 0 || text.isEmpty())
        return {};
    if (font.getStringWidth (text) <= room)
        return text;
    const juce::String dots ("...");
    // When even the dots don't fit strictly inside room, the dots alone come back, even if wider
    // than room.
    if (! (font.getStringWidth (dots) < room))
        return dots;
    auto cut = text;
    // Drops one character per pass and measures again, so cutting costs one measurement per
    // dropped character.
    while (cut.isNotEmpty() && font.getStringWidth (cut + dots) > room)
        cut = cut.dropLastCharacters (1);
    return cut + dots;
}

HeaderInfoLayout layoutInfoArea (const HeaderInfoInput& in)
{
    HeaderInfoLayout out;
    auto rest = in.area;
    const int w = rest.getWidth();
    if (in.badgeText.isNotEmpty() && w > 0)
    {
        const int B = headerBadgeWidth (in.badgeFont.getStringWidth (in.badgeText), w);
        const int h = rest.getHeight();
        // The badge keeps 6 px above and below inside the area's height; an area 12 px high or
        // less gives it zero height.
        out.badge = { rest.getX(), rest.getY() + 6, B, h >= 13 ? h - 12 : 0 };
        // The model text starts up to 8 px after the badge. The area is trimmed only if some width
        // remains after that; otherwise it stays whole.
        const int skip = B + juce::jmin (w - B, 8);
        if (w - skip > 0)
            rest = rest.withTrimmedLeft (skip);
    }

    const int rw = rest.getWidth();
    if (in.calibrationText.isNotEmpty())
    {
        out.calibrationText = " | " + in.calibrationText;
        const int P = in.modelFont.getStringWidth (out.calibrationText);
        // Q is the width left for the name after the calibration text and 6 px. With rw = 300 and
        // P = 80, Q = 214. A name 120 px wide then gives F = 120, so the calibration starts at x +
        // 120 and takes the remaining 180 px.
        const int Q = (rw - P) >= 7 ? (rw - P) - 6 : 0;
        out.modelText = fitTextWithEllipsis (in.modelName, Q, in.modelFont);
        const int F = juce::jmin (Q, in.modelFont.getStringWidth (out.modelText));
        out.model = rest;
        out.calibration = { rest.getX() + F, rest.getY(), juce::jmax (0, rw - F), rest.getHeight() };
    }
    else
    {
        out.model = rest;
        out.modelText = fitTextWithEllipsis (in.modelName, rw >= 7 ? rw - 6 : 0, in.modelFont);
    }
    return out;
}
} // namespace rigforge
