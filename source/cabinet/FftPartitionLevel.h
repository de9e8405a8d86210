#pragma once

// One stage of the FFT part of the convolution: a run of taps cut into partitions of B samples and
// convolved by uniform-partitioned overlap-add with FFTs of 2B points.
//
// The work for each output block (a forward transform, one product per partition, an inverse
// transform) is a job of small units, so that the convolver can spread it over the blocks in which
// it may be done instead of doing it all in the block where it falls due:
// - an immediate level's taps act B samples after the input: its newest input block is complete
//   only when its output is due, so its whole job runs at the block boundary (keep it small);
// - a spread level's taps act 2B samples after the input: each output block is computed while the
//   block before it is emitted, so every unit of the job may run at any time in between.
// Neither adds latency: each level is placed that many taps into the response.

#include <cstdint>

#include "cabinet/AlignedFloats.h"
#include "cabinet/RealFft.h"

namespace rigforge
{
class FftPartitionLevel
{
public:
    enum class Timing
    {
        immediate, // taps[m] acts m + B samples after the input
        spread     // taps[m] acts m + 2B samples after the input
    };

    /** `partitionSize` (B) is a power of two; `numTaps` ≥ 1. Allocates and may plan FFTs: not for
        the audio thread. */
    FftPartitionLevel (const float* taps, int numTaps, int partitionSize, Timing timing);

    /** Samples until the current input block is complete. */
    int samplesToBoundary() const noexcept { return partitionSize - fill; }

    /** Adds the level's output for the next `n` samples and takes in their input; n is at most
        samplesToBoundary(). At a block boundary the current job is finished (whatever of it has not
        run yet) and the next one begins. Returns the cost of the units it ran. */
    double advance (const float* input, float* output, int n) noexcept;

    /** True when a unit of the current job may run now. */
    bool hasSpreadableUnit() const noexcept { return nextUnit < spreadableUnits; }

    /** Runs the next unit of the current job (hasSpreadableUnit() must be true) and returns its cost. */
    double runNextUnit() noexcept;

    /** The cost of one job per sample of input, in the units runNextUnit returns. */
    double costPerSample() const noexcept { return jobCost / partitionSize; }

    /** Silence before the next sample. */
    void reset() noexcept;

    int getPartitionSize() const noexcept { return partitionSize; }
    int getNumPartitions() const noexcept { return numPartitions; }
    int getFftSize() const noexcept { return fft.getSize(); }
    Timing getTiming() const noexcept { return timing; }
    /** Units in each job: one forward transform, one product per partition, one inverse transform. */
    int getUnitsPerJob() const noexcept { return numPartitions + 2; }
    /** Units and transforms run since construction (for tests of how the work is spread). */
    std::int64_t getUnitsRun() const noexcept { return unitsRun; }
    std::int64_t getTransformsRun() const noexcept { return transformsRun; }

private:
    enum class UnitKind
    {
        forward,
        product,
        inverse
    };
    struct Unit
    {
        UnitKind kind;
        int partition;
    };

    float* realPart (AlignedFloats& spectra, int index) noexcept { return spectra.data() + (size_t) index * 2 * binStride; }
    float* imagPart (AlignedFloats& spectra, int index) noexcept { return realPart (spectra, index) + binStride; }

    void transformPartitions (const float* taps, int numTaps);
    Unit unitAt (int index) const noexcept;
    double unitCost (Unit unit) const noexcept;
    double finishJob() noexcept;
    void beginJob() noexcept;
    void runForward() noexcept;
    void runProduct (int partition) noexcept;
    void runInverse() noexcept;

    int partitionSize;
    int numPartitions;
    Timing timing;
    RealFft fft;
    /** Bins per spectrum, rounded up so that every spectrum starts on a 64-byte boundary. */
    int binStride;
    int spreadableUnits;
    double transformCost, productCost, jobCost;

    AlignedFloats partitionSpectra; // numPartitions spectra, scaled by 1 / FFT size
    AlignedFloats inputSpectra;     // the last numPartitions input blocks' spectra, a ring
    int newestInput = 0;            // ring index of the latest transformed block
    int jobSlot = 0;                // ring index the current job's input block goes to
    int nextUnit = 0;               // of the current job; getUnitsPerJob() when it is done
    AlignedFloats accumulator;      // one spectrum
    AlignedFloats fillingInput;     // the block being filled, then B zeros
    AlignedFloats readyInput;       // the last complete block, then B zeros
    AlignedFloats resultTime;       // the inverse transform
    AlignedFloats emittedBlock;     // the output block being emitted
    AlignedFloats nextBlock;        // the output block the current job computes
    AlignedFloats overlap;          // the second half of the last inverse transform
    int fill = 0;                   // samples of the current block so far
    std::int64_t unitsRun = 0, transformsRun = 0;
};
} // namespace rigforge
