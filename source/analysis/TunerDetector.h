#pragma once

// The tuner's pitch detector: it keeps a ring of the raw guitar input and, about 24 times per
// second, finds the pitch of the newest 4096 samples by normalised autocorrelation. In blocks
// shorter than 256 samples an analysis starts in the block where it is due and ends three blocks
// later, a quarter of its work in each.

#include <vector>

#include "analysis/TunerNoteTracker.h"
#include "analysis/TunerPitchAnalysis.h"

namespace rigforge
{
class TunerDetector
{
public:
    static constexpr int kMinimumRingLength = 8192;
    static constexpr double kAnalysesPerSecond = 24.0;
    static constexpr int kMinimumHopLength = 256;
    static constexpr float kLevelFloorDb = -120.0f;

    /** Sizes the ring for blocks of up to `capacity` samples and clears everything. */
    void prepare (double sampleRate, int capacity);
    /** Clears the ring, the gain, the held note and the read-outs. */
    void reset() noexcept;

    /** Blocks at least this long run each analysis whole; in shorter ones an analysis would be
        a large share of one block's time, so its stages are spread over four blocks, one stage
        per block, and its reading comes three blocks after the block it was due in. */
    static constexpr int kShortestBlockForWholeAnalysis = 256;

    /** Feeds one block of the raw input; `right` is null for a single input channel, else the
        two channels are averaged. Returns true when an analysis ended in this block and its
        reading was published; at most one does per block. */
    bool process (const float* left, const float* right, int numSamples) noexcept;

    /** Ends an analysis still in progress and publishes its reading, as the blocks after it
        would have; true when there was one. For the end of a stream (a file played through),
        when no more blocks come. */
    bool finishAnalysis() noexcept;

    const TunerReading& reading() const noexcept { return current; }
    /** The latest analysis found a pitch. */
    bool lastAnalysisFoundPitch() const noexcept { return foundPitch; }
    /** The gain applied before the ring (1 unless the input is quiet). */
    float inputGain() const noexcept { return gain; }
    int hopLength() const noexcept { return hop; }

private:
    float measureBlock (const float* left, const float* right, int numSamples) noexcept;
    void writeBlock (const float* left, const float* right, int numSamples) noexcept;
    void updateGain (float blockLevelDb) noexcept;
    void gatherWindow() noexcept;
    /** Runs the analysis in progress a stage further, or to its end; true when it ended here. */
    bool advanceAnalysis (bool toTheEnd, float blockLevelDb) noexcept;
    void publishAnalysis (float blockLevelDb) noexcept;

    double sampleRate = 0.0;
    int hop = kMinimumHopLength;

    std::vector<float> ring;
    std::vector<double> window;
    int writeIndex = 0, filled = 0, hopCounter = 0;
    float gain = 1.0f;

    TunerPitchAnalysis analysis;
    bool analysing = false;          // an analysis has started and not yet been published
    float analysedLevelDb = kLevelFloorDb; // the level of the block the analysis started in
    TunerNoteTracker tracker;
    bool foundPitch = false;
    TunerReading current;
};
} // namespace rigforge
