#include "cabinet/HybridConvolver.h"

#include <algorithm>
#include <cstring>
#include <iterator>

#include <juce_core/juce_core.h>

namespace rigforge
{
namespace
{
struct LevelLayout
{
    int partitionSize;
    int start;
    FftPartitionLevel::Timing timing;
};

// Each level runs from its start until the next level starts; the last runs to the end. The first
// starts where the direct part ends, one partition into the response, so its job falls due at its
// boundary (two 1024-point transforms and three short products). The others start two partitions
// in, which
// gives each a whole block of time to compute every output block. Capping the partitions at 2048
// keeps the largest single unit of work (a 4096-point transform) small; the extra products that
// costs for a long response are cheap and spread evenly.
constexpr LevelLayout kLevelLayouts[] = {
    { 512, HybridConvolver::kDirectLength, FftPartitionLevel::Timing::immediate },
    { 1024, 2048, FftPartitionLevel::Timing::spread },
    { 2048, 4096, FftPartitionLevel::Timing::spread },
};

/** Work handed out per sample, above the levels' average need, so that jobs finish ahead of
    their deadlines although units run whole. */
constexpr double kWorkRateMargin = 1.25;
} // namespace

void HybridConvolver::prepare (const float* response, int length, int blockCapacity)
{
    jassert (response != nullptr || length <= 0);
    capacity = std::max (1, blockCapacity);
    length = std::max (0, length); // an empty response makes one silent tap
    head.prepare (response, std::min (length, kDirectLength), capacity);
    tailLength = std::max (0, length - kDirectLength);

    levels.clear();
    workPerSample = 0.0;
    const int numLayouts = (int) std::size (kLevelLayouts);
    for (int index = 0; index < numLayouts; ++index)
    {
        const auto& layout = kLevelLayouts[index];
        if (length <= layout.start)
            break;
        const bool isLast = index + 1 == numLayouts;
        const int end = isLast ? length : std::min (length, kLevelLayouts[index + 1].start);
        levels.emplace_back (response + layout.start, end - layout.start, layout.partitionSize, layout.timing);
        workPerSample += kWorkRateMargin * levels.back().costPerSample();
    }
    blockInput.allocate ((size_t) capacity);
    budget = 0.0;
}

void HybridConvolver::reset() noexcept
{
    head.reset();
    for (auto& level : levels)
        level.reset();
    budget = 0.0;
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

    // Steps end at the next block boundary of any level, where work may fall due.
    for (int done = 0; done < n;)
    {
        int step = n - done;
        for (const auto& level : levels)
            step = std::min (step, level.samplesToBoundary());
        for (auto& level : levels)
            budget -= level.advance (blockInput.data() + done, output + done, step);
        budget += workPerSample * step;
        runScheduledWork();
        done += step;
    }
}

void HybridConvolver::runScheduledWork() noexcept
{
    while (budget > 0.0)
    {
        FftPartitionLevel* earliest = nullptr;
        for (auto& level : levels)
            if (level.hasSpreadableUnit() && (earliest == nullptr || level.samplesToBoundary() < earliest->samplesToBoundary()))
                earliest = &level;
        if (earliest == nullptr)
        {
            budget = 0.0; // idle time is not saved up for a burst later
            return;
        }
        budget -= earliest->runNextUnit();
    }
}
} // namespace rigforge
