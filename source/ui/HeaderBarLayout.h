#pragma once

// Where the header bar's children go, for a given bar size, and how the information area
// (badge, model name, calibration) shares its row. Pure functions, so tests need no display.

#include <juce_gui_basics/juce_gui_basics.h>

namespace rigforge
{
struct HeaderBarLayout
{
    juce::Rectangle<int> loadModel, tone3000, loadCab, clearCab, clearAll, cabTypeLabel;
    juce::Rectangle<int> settings, info, cabLabel, cabTypeBox, library, debugLabel;
    /** The ◀ ▶ buttons at the right end of the model row and of the cabinet row. */
    juce::Rectangle<int> previousModel, nextModel, previousCab, nextCab;
};

/** The "Library" pill after the cabinet-type box on the third row, and its gap to the status line. */
inline constexpr int kLibraryButtonWidth = 72, kLibraryButtonGap = 6;

/** How far the status line narrows a long message before cutting it short with "...". */
inline constexpr float kStatusMinimumScale = 0.75f;

/** The previous / next buttons: two narrow pills, close together, set apart from the text. */
inline constexpr int kStepButtonWidth = 24, kStepButtonGap = 2, kStepButtonsLeftGap = 8;

/** `infoRightLimit` is where the window wants the information area to stop (0: up to the cog). */
HeaderBarLayout computeHeaderBarLayout (int width, int height, int infoRightLimit) noexcept;

/** The badge's width for a text `textWidth` pixels wide, in an area `room` pixels wide. */
int headerBadgeWidth (int textWidth, int room) noexcept;

/** The longest start of `text` that fits `room` pixels in `font`, ending in "..." when cut. */
juce::String fitTextWithEllipsis (const juce::String& text, int room, const juce::Font& font);

struct HeaderInfoInput
{
    juce::Rectangle<int> area;
    juce::String badgeText, calibrationText, modelName;
    juce::Font badgeFont, modelFont;
};

struct HeaderInfoLayout
{
    juce::Rectangle<int> badge, model, calibration;
    juce::String modelText, calibrationText;
};

/** The badge first, then the model name, then " | " and the calibration right after the name. */
HeaderInfoLayout layoutInfoArea (const HeaderInfoInput& in);

} // namespace rigforge
