#pragma once

// Time-domain convolution with a short response (the first taps of a cabinet response): exact
// from the first sample, with a history of the last taps − 1 inputs carried between blocks.

#include "cabinet/AlignedFloats.h"

namespace rigforge
{
class DirectConvolver
{
public:
    /** Allocates for blocks of up to `capacity` samples. No taps at all make one silent tap. */
    void prepare (const float* taps, int numTaps, int capacity);

    /** y[i] = sum over j of tap[j]·x[i − j], earlier inputs from the history. 1 ≤ n ≤ capacity;
        input and output may be the same array. */
    void process (const float* input, float* output, int n) noexcept;

    /** Forgets the history (silence before the next block). */
    void reset() noexcept;

    int getNumTaps() const noexcept { return numTaps; }

private:
    /** Outputs the kernel computes together: the window has room for one whole last group. */
    static constexpr int kGroupSize = 32;

    int numTaps = 0;
    int capacity = 0;
    AlignedFloats reversedTaps;
    /** The last numTaps − 1 inputs, then the current block, then room for a whole last group. */
    AlignedFloats window;
};
} // namespace rigforge
