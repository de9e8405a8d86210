/*
 * Splits a stream of samples into fixed windows of 0.125 s, rounded to whole samples and at least
 * one; at 48 kHz that is 6000 samples. Each full window's RMS level is stored in dB. level
 * averages the six loudest window levels, and an unfinished last window counts as one of them.
 */
#include "content/autolevel/LoudestWindowsMeter.h"

#include <algorithm>
#include <cmath>
#include <functional>
#include <numeric>

#include "dsp/Decibels.h"

namespace rigforge::autolevel
{
LoudestWindowsMeter::LoudestWindowsMeter (double sampleRate)
    : windowSamples (std::max (1, (int) std::lround (kWindowSeconds * sampleRate)))
{
}

void LoudestWindowsMeter::add (const float* samples, int count)
{
    for (int i = 0; i < count; ++i)
        addSample ((double) samples[i]);
}

void LoudestWindowsMeter::add (const double* samples, int count)
{
    for (int i = 0; i < count; ++i)
        addSample (samples[i]);
}

void LoudestWindowsMeter::addSample (double x)
{
    if (! std::isfinite (x))
        x = 0.0;
    runningSum += x * x;
    // When a window fills, its level is stored and the sums restart, so windows never overlap.
    if (++runningCount == windowSamples)
    {
        windowLevels.push_back (windowLevelDb (runningSum, runningCount));
        runningSum = 0.0;
        runningCount = 0;
    }
}

std::optional<double> LoudestWindowsMeter::level() const
{
    auto levels = windowLevels;
    // The partial window is added to a copy only, so level() stays const and gives the same answer
    // each time it is called.
    if (runningCount > 0)
        levels.push_back (windowLevelDb (runningSum, runningCount));
    if (levels.empty())
        return std::nullopt;

    // When there are fewer than six windows, all of them are averaged.
    const auto loudest = std::min (levels.size(), (size_t) kLoudestWindowCount);
    std::partial_sort (levels.begin(), levels.begin() + (std::ptrdiff_t) loudest, levels.end(), std::greater<>());
    return std::accumulate (levels.begin(), levels.begin() + (std::ptrdiff_t) loudest, 0.0) / (double) loudest;
}

double LoudestWindowsMeter::windowLevelDb (double sumOfSquares, int count)
{
    const double rms = std::sqrt (sumOfSquares / count);
    // Silence or tiny levels are floored at -120 dB, so log(0) never reaches the mean.
    if (rms <= 0.0)
        return kWindowFloorDb;
    return std::max (kWindowFloorDb, linearToDecibels (rms));
}
} // namespace rigforge::autolevel
