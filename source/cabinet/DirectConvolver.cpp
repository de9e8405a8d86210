#include "cabinet/DirectConvolver.h"

#include <algorithm>
#include <cstring>

#include <juce_core/juce_core.h>

namespace rigforge
{
void DirectConvolver::prepare (const float* taps, int tapCount, int blockCapacity)
{
    jassert (taps != nullptr || tapCount <= 0);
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
    jassert (n >= 1 && n <= capacity); // the window holds the history and one block of up to capacity samples
    jassert (input != nullptr && output != nullptr);
    const int historyLength = numTaps - 1;
    float* block = window.data() + historyLength;
    std::memmove (block, input, (size_t) n * sizeof (float));

    for (int first = 0; first < n; first += kGroupSize)
        convolveGroup (first, output + first, std::min (kGroupSize, n - first));

    std::memmove (window.data(), window.data() + n, (size_t) historyLength * sizeof (float));
}

namespace
{
/** Eight floats in one SIMD register (AVX on x86-64, two NEON registers on ARM). */
using Lane = float __attribute__ ((vector_size (32)));
constexpr int kLaneWidth = 8;

Lane loadLane (const float* source) noexcept
{
    Lane lane;
    std::memcpy (&lane, source, sizeof (lane));
    return lane;
}
} // namespace

void DirectConvolver::convolveGroup (int first, float* output, int count) const noexcept
{
    // With the taps reversed, output i is the dot product of the taps with window[i … i + taps − 1].
    // Each tap is multiplied into a whole group of outputs, so the lanes stay independent, and
    // even and odd taps keep separate sums so that more additions run side by side.
    static_assert (kGroupSize == 4 * kLaneWidth);
    Lane even[4] = {}, odd[4] = {};
    const float* taps = reversedTaps.data();
    const float* start = window.data() + first;

    int j = 0;
    for (; j + 1 < numTaps; j += 2)
    {
        const Lane tapEven = Lane {} + taps[j];
        const Lane tapOdd = Lane {} + taps[j + 1];
        for (int v = 0; v < 4; ++v)
        {
            even[v] += tapEven * loadLane (start + j + v * kLaneWidth);
            odd[v] += tapOdd * loadLane (start + j + 1 + v * kLaneWidth);
        }
    }
    if (j < numTaps)
    {
        const Lane tap = Lane {} + taps[j];
        for (int v = 0; v < 4; ++v)
            even[v] += tap * loadLane (start + j + v * kLaneWidth);
    }

    float sums[kGroupSize];
    for (int v = 0; v < 4; ++v)
    {
        const Lane total = even[v] + odd[v];
        std::memcpy (sums + v * kLaneWidth, &total, sizeof (total));
    }
    std::memcpy (output, sums, (size_t) count * sizeof (float));
}
} // namespace rigforge
