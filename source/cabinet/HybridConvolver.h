#pragma once

// Exact, zero-latency convolution with a response of any length: the first taps directly in the
// time domain, the rest in FFT levels whose partitions grow along the response (512, 1024, 2048
// samples), each level placed so that its output is ready exactly when it is due.
//
// A player hears the slowest block, so the levels' transforms and products are not done all at
// once when a level's block completes: the convolver hands out work at an even rate per sample,
// earliest deadline first, and only what is still left at a deadline runs there.

#include <vector>

#include "cabinet/AlignedFloats.h"
#include "cabinet/DirectConvolver.h"
#include "cabinet/FftPartitionLevel.h"

namespace rigforge
{
class HybridConvolver
{
public:
    /** Taps computed directly; a response no longer than this has no FFT part. */
    static constexpr int kDirectLength = 512;

    /** Allocates and transforms the response for blocks of up to `capacity`
        samples; longer blocks are processed in pieces. Not for the audio thread. */
    void prepare (const float* response, int length, int capacity);

    /** Convolves one block; input and output may be the same array. Allocates nothing. */
    void process (const float* input, float* output, int n) noexcept;

    /** Silence before the next sample. */
    void reset() noexcept;

    bool isPrepared() const noexcept { return capacity > 0; }
    int getDirectLength() const noexcept { return head.getNumTaps(); }
    int getTailLength() const noexcept { return tailLength; }
    const std::vector<FftPartitionLevel>& getLevels() const noexcept { return levels; }

private:
    void processPiece (const float* input, float* output, int n) noexcept;
    void runScheduledWork() noexcept;

    int capacity = 0;
    int tailLength = 0;
    DirectConvolver head;
    std::vector<FftPartitionLevel> levels;
    AlignedFloats blockInput; // a copy of the input, so that output may overwrite it
    double workPerSample = 0.0;
    double budget = 0.0; // work the levels may still do now; negative after work that fell due
};
} // namespace rigforge
