#pragma once

// One stage of the FFT part of the convolution: a run of taps cut into partitions of B samples and
// convolved by uniform-partitioned overlap-add with FFTs of 2B points. The level's taps act B
// samples after the input (it is placed B taps into the response), which leaves it exactly one
// block of time to compute each output block, so it adds no latency.

#include "cabinet/AlignedFloats.h"
#include "cabinet/RealFft.h"

namespace rigforge
{
class FftPartitionLevel
{
public:
    /** taps[m] acts on the input m + partitionSize samples earlier. `partitionSize` is a power of
        two; `numTaps` ≥ 1. Allocates and may plan FFTs: not for the audio thread. */
    FftPartitionLevel (const float* taps, int numTaps, int partitionSize);

    /** Adds the level's share of the output for `n` input samples (any n). */
    void process (const float* input, float* output, int n) noexcept;

    /** Silence before the next sample. */
    void reset() noexcept;

    int getPartitionSize() const noexcept { return partitionSize; }
    int getNumPartitions() const noexcept { return numPartitions; }
    int getFftSize() const noexcept { return fft.getSize(); }

private:
    float* realPart (AlignedFloats& spectra, int index) noexcept { return spectra.data() + (size_t) index * 2 * binStride; }
    float* imagPart (AlignedFloats& spectra, int index) noexcept { return realPart (spectra, index) + binStride; }

    void transformPartitions (const float* taps, int numTaps);
    void computeNextOutputBlock() noexcept;
    void accumulateProducts() noexcept;

    int partitionSize;
    int numPartitions;
    RealFft fft;
    /** Bins per spectrum, rounded up so that every spectrum starts on a 64-byte boundary. */
    int binStride;

    AlignedFloats partitionSpectra; // numPartitions spectra, scaled by 1 / FFT size
    AlignedFloats inputSpectra;     // the last numPartitions input blocks' spectra, a ring
    int newestInput = 0;            // ring index of the latest block's spectrum
    AlignedFloats accumulator;      // one spectrum
    AlignedFloats inputTime;        // the block being filled, then B zeros
    AlignedFloats resultTime;       // the inverse transform
    AlignedFloats outputBlock;      // the block being emitted
    AlignedFloats overlap;          // the second half of the last inverse transform
    int fill = 0;                   // samples of the current block so far
};
} // namespace rigforge
