#pragma once

// The tuner's place in the chain: it feeds the raw input to the pitch detector while the tuner is
// on and publishes the detector's read-outs for the tuner display.

#include <atomic>

#include <juce_audio_basics/juce_audio_basics.h>

#include "analysis/TunerDetector.h"
#include "dsp/ConsistentSnapshot.h"
#include "engine/ChainBlock.h"

namespace rigforge
{
/** The tuner's read-outs, written by the audio thread: the latest reading, read whole (its
    note, cents and validity always come from one analysis), and a count of analyses. */
struct TunerReadouts
{
    ConsistentSnapshot<TunerReading> reading;
    /** Counts the analysis moments, so that a reader can tell a new analysis from an old one. */
    std::atomic<int> analyses { 0 };
};

class TunerStage
{
public:
    void prepare (double sampleRate, int capacity);

    /** Analyses the raw input channels of the block (before any gain). */
    void process (const juce::AudioBuffer<float>& buffer, int numInputChannels, const BlockContext& context);

    /** Ends an analysis still in progress and publishes it (the end of a stream, no block running). */
    void finishAnalysis() noexcept;

    /** Clears the published read-outs (note -1). */
    void resetReadouts();

    const TunerReadouts& readouts() const noexcept { return published; }

private:
    void publish (const TunerReading& reading) noexcept;

    TunerDetector detector;
    TunerReadouts published;
};
} // namespace rigforge
