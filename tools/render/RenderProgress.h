#pragma once

// What a player sees while the whole rig renders: a progress bar on a terminal, and one summary
// line at the end (length, peak, what the limiter did, clipped samples).

#include <juce_core/juce_core.h>

namespace rigforge::render
{
/** A bar on standard error, redrawn in place, for renders longer than a few seconds of audio;
    nothing when standard error is not a terminal (a log or a pipe) or the tool is quiet. */
class ProgressBar
{
public:
    static constexpr double kShownFromSeconds = 5.0;
    static constexpr juce::uint32 kRedrawMs = 100;

    /** `expectedFrames` is the input's length plus a fixed tail; an automatic tail runs past it. */
    ProgressBar (double sampleRate, juce::int64 expectedFrames);

    /** After each block: the frames rendered so far. */
    void update (juce::int64 framesDone);
    /** Draws the last state and ends the bar's line. */
    void finish (juce::int64 framesDone);

    /** The line the bar shows; `speed` is seconds of audio per second of rendering. */
    static juce::String describe (juce::int64 framesDone, juce::int64 expectedFrames, double sampleRate, double speed);

private:
    void draw (juce::int64 framesDone);

    double rate;
    juce::int64 expected;
    bool shown;
    double startMs;
    juce::uint32 lastDrawMs = 0;
    bool drawn = false;
};

/** The summary line's figures, gathered while rendering. */
struct RenderSummary
{
    double sampleRate = 48000.0;
    juce::int64 inputFrames = 0, tailFrames = 0;
    float peak = 0.0f;                /** of the written samples */
    float peakBeforeLimiterDb = -100.0f; /** the loudest the rig played into the limiter */
    juce::int64 clippedSamples = 0;   /** written samples at or beyond full scale */

    /** Folds in the written samples of one block. */
    void addWritten (const float* const* channels, int numChannels, int n);
    juce::String describe() const;
};
} // namespace rigforge::render
