#include "cabinet/HybridConvolver.h"

#include <algorithm>
#include <cstring>
#include <iterator>

#include <juce_core/juce_core.h>

namespace rigforge
{
namespace
{
// Each level starts as many taps into the response as its partitions are long, which is what
// lets it deliver on time, and runs until the next level starts; the last runs to the end. The
// first level starts where the direct part ends. Growing partitions keep the spectral work per
// sample small for long responses; capping them keeps the one-block spike of a large transform
// modest.
constexpr int kLevelPartitionSizes[] = { HybridConvolver::kDirectLength, 2048, 8192 };
} // namespace

void HybridConvolver::prepare (const float* response, int length, int blockCapacity)
{
    jassert (response != nullptr || length <= 0);
    capacity = std::max (1, blockCapacity);
    length = std::max (0, length); // an empty response makes one silent tap
    head.prepare (response, std::min (length, kDirectLength), capacity);
    tailLength = std::max (0, length - kDirectLength);

    levels.clear();
    const int numSizes = (int) std::size (kLevelPartitionSizes);
    for (int index = 0; index < numSizes; ++index)
    {
        const int start = kLevelPartitionSizes[index];
        if (length <= start)
            break;
        const bool isLast = index + 1 == numSizes;
        const int end = isLast ? length : std::min (length, kLevelPartitionSizes[index + 1]);
        levels.emplace_back (response + start, end - start, kLevelPartitionSizes[index]);
    }
    blockInput.allocate ((size_t) capacity);
}

void HybridConvolver::reset() noexcept
{
    head.reset();
    for (auto& level : levels)
        level.reset();
}

void HybridConvolver::process (const float* input, float* output, int n) noexcept
{
    jassert (isPrepared()); // without a capacity the block would never be used up
    jassert ((input != nullptr && output != nullptr) || n <= 0);
    for (int done = 0; done < n; done += capacity)
    {
        const int count = std::min (capacity, n - done);
        processPiece (input + done, output + done, count);
    }
}

void HybridConvolver::processPiece (const float* input, float* output, int n) noexcept
{
    std::memmove (blockInput.data(), input, (size_t) n * sizeof (float));
    head.process (blockInput.data(), output, n);
    for (auto& level : levels)
        level.process (blockInput.data(), output, n);
}
} // namespace rigforge
