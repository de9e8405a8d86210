#include "cabinet/DirectConvolver.h"

#include <algorithm>
#include <cstring>

namespace rigforge
{
void DirectConvolver::prepare (const float* taps, int tapCount, int blockCapacity)
{
    numTaps = std::max (1, tapCount);
    capacity = std::max (1, blockCapacity);

    reversedTaps.allocate ((size_t) numTaps);
    for (int j = 0; j < tapCount; ++j)
        reversedTaps[(size_t) (numTaps - 1 - j)] = taps[j];

    window.allocate ((size_t) (numTaps - 1 + capacity + kGroupSize));
}

void DirectConvolver::reset() noexcept
{
    window.clear();
}

void DirectConvolver::process (const float* input, float* output, int n) noexcept
{
    const int historyLength = numTaps - 1;
    float* block = window.data() + historyLength;
    std::memmove (block, input, (size_t) n * sizeof (float));

    for (int first = 0; first < n; first += kGroupSize)
        convolveGroup (first, output + first, std::min (kGroupSize, n - first));

    std::memmove (window.data(), window.data() + n, (size_t) historyLength * sizeof (float));
}

void DirectConvolver::convolveGroup (int first, float* output, int count) const noexcept
{
    // With the taps reversed, output i is the dot product of the taps with window[i … i + taps − 1];
    // working on a group of outputs per tap keeps every lane independent, so it vectorises without
    // reordering the sums.
    float sums[kGroupSize] = {};
    const float* __restrict taps = reversedTaps.data();
    const float* start = window.data() + first;

    for (int j = 0; j < numTaps; ++j)
    {
        const float tap = taps[j];
        const float* __restrict source = start + j;
        for (int k = 0; k < kGroupSize; ++k)
            sums[k] += tap * source[k];
    }
    std::memcpy (output, sums, (size_t) count * sizeof (float));
}
} // namespace rigforge
