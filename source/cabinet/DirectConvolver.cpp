/*
 * Keeps reversed taps and a sliding window. Each block is copied in behind the carried history,
 * convolved by the instruction-set kernel, and then its newest inputs slide back to become the
 * history.
 */
#include "cabinet/DirectConvolver.h"

#include <algorithm>
#include <cstring>

#include <juce_core/juce_core.h>

#include "nam/isa/InstructionSet.h"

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
    // The input is copied before the kernel writes any output, so input and output may share one
    // array.
    std::memmove (block, input, (size_t) n * sizeof (float));

    nam::isa::kernels().directConvolve (reversedTaps.data(), numTaps, window.data(), output, n);

    // With 4 taps and n = 2, the window holds h0 h1 h2 x0 x1, and entries 2 to 4 move to 0 to 2,
    // so the last three inputs become the next block's history.
    std::memmove (window.data(), window.data() + n, (size_t) historyLength * sizeof (float));
}
} // namespace rigforge
