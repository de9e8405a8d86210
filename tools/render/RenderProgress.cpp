/*
 * Formats what a render shows: a throttled, in-place progress bar on standard error and a one-line
 * summary built from the figures RenderSummary gathers. A bar is created with the expected length,
 * fed through update after each block and closed with finish. describe is static, so its text can
 * be produced without a bar or a terminal.
 */
#include "RenderProgress.h"

#include <unistd.h>

#include <cmath>
#include <iostream>

#include "RenderTool.h"
#include "engine/OutputStage.h"

namespace rigforge::render
{
namespace
{
constexpr int kBarWidth = 30;

juce::String seconds (juce::int64 frames, double sampleRate)
{
    // Two decimals are kept: 72000 frames at 48000 Hz read "1.50 s".
    return juce::String ((double) frames / sampleRate, 2) + " s";
}

juce::String decibels (float gainOrDb, bool isGain)
{
    const auto db = isGain ? juce::Decibels::gainToDecibels (gainOrDb, -100.0f) : gainOrDb;
    // Anything at or below -100 dB, including a silent render's peak of 0, prints as -inf; a gain
    // of 0.5 prints as "-6.0 dBFS".
    if (db <= -100.0f)
        return "-inf dBFS";
    return (db > 0.0f ? "+" : "") + juce::String (db, 1) + " dBFS";
}
} // namespace

// expected is kept at 1 or more so describe never divides by zero. The shown test uses the
// unclamped length, so at 48 kHz a render needs more than 240000 frames for the bar to appear.
ProgressBar::ProgressBar (double sampleRate, juce::int64 expectedFrames)
    : rate (sampleRate),
      expected (std::max<juce::int64> (1, expectedFrames)),
      shown (! isQuiet() && isatty (STDERR_FILENO) != 0 && (double) expectedFrames / sampleRate > kShownFromSeconds),
      startMs (juce::Time::getMillisecondCounterHiRes())
{
}

juce::String ProgressBar::describe (juce::int64 framesDone, juce::int64 expectedFrames, double sampleRate, double speed)
{
    // Progress is clamped to 0..1, so a tail running past the expected length keeps a full bar.
    const auto fraction = std::clamp ((double) framesDone / (double) std::max<juce::int64> (1, expectedFrames), 0.0, 1.0);
    const auto filled = (int) std::lround (fraction * kBarWidth);
    juce::String line = "[" + juce::String::repeatedString ("#", filled) + juce::String::repeatedString ("-", kBarWidth - filled) + "] ";
    // The percentage is floored, so 99.6% shows 99. Half of the 30 columns gives 15 '#' and 15
    // '-'.
    line << juce::String ((int) std::floor (fraction * 100.0)).paddedLeft (' ', 3) << "%";
    if (framesDone > expectedFrames)
        line << ", ringing out " << seconds (framesDone - expectedFrames, sampleRate);
    if (speed > 0.0)
        line << ", " << juce::String (speed, 1) << "x real time";
    return line;
}

void ProgressBar::draw (juce::int64 framesDone)
{
    const auto elapsedSeconds = (juce::Time::getMillisecondCounterHiRes() - startMs) / 1000.0;
    // Speed is seconds of audio per second of wall-clock time: 10 s of audio after 2 s gives 5.0x.
    // A call with no elapsed time leaves the speed out.
    const auto speed = elapsedSeconds > 0.0 ? (double) framesDone / rate / elapsedSeconds : 0.0;
    // "\r" returns to the start of the line and the escape clears it: the bar redraws in place.
    std::cerr << "\r\x1b[2K" << describe (framesDone, expected, rate, speed) << std::flush;
    drawn = true;
}

void ProgressBar::update (juce::int64 framesDone)
{
    if (! shown)
        return;
    const auto now = juce::Time::getMillisecondCounter();
    // The first call always draws because drawn is false. Unsigned subtraction keeps the 100 ms
    // throttle working when the millisecond counter wraps.
    if (drawn && now - lastDrawMs < kRedrawMs)
        return;
    lastDrawMs = now;
    draw (framesDone);
}

void ProgressBar::finish (juce::int64 framesDone)
{
    if (! shown)
        return;
    // finish skips the throttle so the final count is always shown, then ends the line so later
    // output starts on a fresh one.
    draw (framesDone);
    std::cerr << "\n" << std::flush;
}

void RenderSummary::addWritten (const float* const* channels, int numChannels, int n)
{
    for (int channel = 0; channel < numChannels; ++channel)
        for (int i = 0; i < n; ++i)
        {
            const auto magnitude = std::abs (channels[channel][i]);
            peak = std::max (peak, magnitude);
            // Each channel's sample is counted separately, so one clipped stereo frame adds 2.
            if (magnitude >= 1.0f)
                ++clippedSamples;
        }
}

juce::String RenderSummary::describe() const
{
    juce::String line = "Rendered " + seconds (inputFrames + tailFrames, sampleRate);
    if (tailFrames > 0)
        line << " (tail " << seconds (tailFrames, sampleRate) << ")";
    // The sample rate prints with no decimals, and the peak goes through decibels as a gain; the
    // limiter figure below is already in dB.
    line << " at " << juce::String (sampleRate, 0) << " Hz: peak " << decibels (peak, true);
    // The limiter's threshold, below full scale: the rig's output is kept within it.
    if (peakBeforeLimiterDb > OutputStage::kLimiterThresholdDb)
        line << ", limiter: held peaks of " << decibels (peakBeforeLimiterDb, false);
    else
        line << ", limiter: below its threshold (" << decibels (peakBeforeLimiterDb, false) << " before it)";
    if (clippedSamples > 0)
        line << ", " << juce::String (clippedSamples) << " clipped samples";
    return line;
}
} // namespace rigforge::render
