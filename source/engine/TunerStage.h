#pragma once

// The tuner's place in the chain: it feeds the raw input to the pitch detector while the tuner is
// on and publishes the detector's read-outs for the tuner display.

#include <atomic>

#include <juce_audio_basics/juce_audio_basics.h>

#include "analysis/TunerDetector.h"
#include "engine/ChainBlock.h"

namespace rigforge
{
/** The tuner's read-outs, each a single atomic written by the audio thread. */
struct TunerReadouts
{
    std::atomic<int> note { -1 };
    std::atomic<float> cents { 0.0f };
    std::atomic<float> confidence { 0.0f };
    std::atomic<float> levelDb { TunerDetector::kLevelFloorDb };
    std::atomic<int> noteValid { 0 };
    /** Counts the analysis moments, so that a reader can tell a new analysis from an old one. */
    std::atomic<int> analyses { 0 };
};

class TunerStage
{
public:
    void prepare (double sampleRate, int capacity);

    /** Analyses the raw input channels of the block (before any gain). */
    void process (const juce::AudioBuffer<float>& buffer, int numInputChannels, const BlockContext& context);

    /** Clears the published read-outs (note -1). */
    void resetReadouts();

    const TunerReadouts& readouts() const noexcept { return published; }

private:
    void publish (const TunerReading& reading) noexcept;

    TunerDetector detector;
    TunerReadouts published;
};
} // namespace rigforge
