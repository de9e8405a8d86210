/*
 * Measures a player's level over a fixed stretch of playing. prepare turns the capture and window
 * durations into sample counts, start arms a capture, and add mixes each block to mono and sums
 * its squares window by window. Each closed window becomes a floored decibel level. Windows before
 * the first one above the playing threshold do not use up capture time, so the capture starts when
 * playing starts. When the playing windows fill the capture, summarise averages the loudest listed
 * levels into summary. add returns as soon as an event happens, so the caller must pass the
 * unconsumed rest of the block again.
 */
#include "analysis/LevelMatchCapture.h"

#include <algorithm>
#include <cmath>
#include <functional>

#include <juce_core/juce_core.h>

#include "dsp/Decibels.h"

namespace rigforge
{
void LevelMatchCapture::prepare (int integerSampleRate) noexcept
{
    jassert (integerSampleRate > 0);
    // The minimum of one sample keeps windowCount from closing at zero, which would divide by zero
    // in closeWindow.
    captureLength = std::max (1, (int) std::lround (kCaptureSeconds * integerSampleRate));
    windowLength = std::max (1, (int) std::lround (kWindowSeconds * integerSampleRate));
    clear();
}

void LevelMatchCapture::start() noexcept
{
    clear();
    remaining = captureLength;
}

void LevelMatchCapture::clear() noexcept
{
    remaining = 0;
    playing = false;
    windowCount = 0;
    windowSquares = 0.0;
    levels.fill (kLevelFloorDb);
    numLevels = 0;
    summary.reset();
}

LevelMatchCapture::Step LevelMatchCapture::add (const float* left, const float* right, int numSamples) noexcept
{
    jassert (left != nullptr || numSamples <= 0);
    Step step;
    while (step.consumed < numSamples && remaining > 0)
    {
        const int i = step.consumed++;
        // Stereo is averaged to mono before squaring, so a signal in only one channel reads about
        // 6 dB lower.
        const double v = right != nullptr ? 0.5 * ((double) left[i] + right[i]) : (double) left[i];
        windowSquares += v * v;
        // The last window of a capture may be shorter: it ends when the two seconds are full.
        if (++windowCount >= std::min (windowLength, remaining))
        {
            step.event = closeWindow();
            // Stopping here leaves step.consumed short of numSamples; the remaining samples belong
            // to the next call.
            if (step.event != Event::none)
                return step;
        }
    }
    return step;
}

LevelMatchCapture::Event LevelMatchCapture::closeWindow() noexcept
{
    const double meanSquare = windowSquares / windowCount;
    const float level = meanSquare > 0.0 ? std::max (kLevelFloorDb, (float) meanSquareToDecibels (meanSquare)) : kLevelFloorDb;
    auto event = Event::none;

    if (level > kPlayingLevelDb && ! playing)
    {
        playing = true;
        event = Event::startedPlaying;
    }
    if (playing)
    {
        // Levels past kMaxWindows are dropped, but their time still counts toward the capture.
        if (numLevels < kMaxWindows)
            levels[(size_t) numLevels++] = level;
        // Only playing windows use up the capture, so silence before the first loud window costs
        // nothing.
        remaining -= windowCount;
    }
    windowCount = 0;
    windowSquares = 0.0;

    if (playing && remaining <= 0)
    {
        remaining = 0;
        // summary stays empty when no window rose above kListedLevelDb.
        summary = summarise (levels.data(), numLevels);
        return Event::finished;
    }
    return event;
}

std::optional<float> LevelMatchCapture::summarise (const float* levelsDb, int count) noexcept
{
    jassert (levelsDb != nullptr || count <= 0);
    std::array<float, kMaxWindows> listed {};
    int numListed = 0;
    for (int i = 0; i < count && numListed < kMaxWindows; ++i)
        if (levelsDb[i] > kListedLevelDb)
            listed[(size_t) numListed++] = levelsDb[i];
    if (numListed == 0)
        return std::nullopt;

    // The average is taken in decibels, not power. For example, listed levels −20, −12 and −15
    // averaged over the two loudest give (−12 + −15) / 2 = −13.5.
    std::sort (listed.begin(), listed.begin() + numListed, std::greater<float>());
    const int averaged = std::min (numListed, kLoudestWindowsAveraged);
    double sum = 0.0;
    for (int i = 0; i < averaged; ++i)
        sum += listed[(size_t) i];
    return (float) (sum / averaged);
}
} // namespace rigforge
