#include "cabinet/FftPartitionLevel.h"

#include <algorithm>
#include <cmath>
#include <cstring>
#include <utility>

#include <juce_core/juce_core.h>

namespace rigforge
{
namespace
{
constexpr int kFloatsPerAlignment = (int) (AlignedFloats::kAlignment / sizeof (float));

int roundUpToAlignment (int count)
{
    return (count + kFloatsPerAlignment - 1) / kFloatsPerAlignment * kFloatsPerAlignment;
}

/** Relative costs for pacing the work: a product costs about one unit per bin, and a real
    transform of M points about M·log2(M) ÷ 4 of those (rigforge-bench, BM_Fftw* against
    BM_CabinetConvolution). Only their proportions matter. */
double transformCostFor (int fftSize)
{
    return fftSize * std::log2 ((double) fftSize) / 4.0;
}
} // namespace

FftPartitionLevel::FftPartitionLevel (const float* taps, int numTaps, int size, Timing levelTiming)
    : partitionSize (size),
      numPartitions ((numTaps + size - 1) / size),
      timing (levelTiming),
      fft (2 * size),
      binStride (roundUpToAlignment (fft.getNumBins())),
      spreadableUnits (levelTiming == Timing::spread ? numPartitions + 2 : 0),
      transformCost (transformCostFor (fft.getSize())),
      productCost ((double) fft.getNumBins()),
      jobCost (2.0 * transformCost + numPartitions * productCost)
{
    jassert (taps != nullptr && numTaps >= 1 && juce::isPowerOfTwo (size));
    const auto spectrumFloats = (size_t) (2 * binStride);
    partitionSpectra.allocate (spectrumFloats * (size_t) numPartitions);
    inputSpectra.allocate (spectrumFloats * (size_t) numPartitions);
    accumulator.allocate (spectrumFloats);
    for (auto* buffer : { &fillingInput, &readyInput, &resultTime })
        buffer->allocate ((size_t) (2 * size));
    for (auto* buffer : { &emittedBlock, &nextBlock, &overlap })
        buffer->allocate ((size_t) size);
    transformPartitions (taps, numTaps);
    reset();
}

void FftPartitionLevel::transformPartitions (const float* taps, int numTaps)
{
    // Both transforms are unscaled, so the partitions carry the 1 / N of the round trip.
    const float scale = 1.0f / (float) fft.getSize();
    for (int p = 0; p < numPartitions; ++p)
    {
        readyInput.clear();
        const int first = p * partitionSize;
        const int count = std::min (partitionSize, numTaps - first);
        for (int m = 0; m < count; ++m)
            readyInput[(size_t) m] = taps[first + m] * scale;
        fft.forward (readyInput.data(), realPart (partitionSpectra, p), imagPart (partitionSpectra, p));
    }
    readyInput.clear();
}

void FftPartitionLevel::reset() noexcept
{
    for (auto* buffer : { &inputSpectra, &fillingInput, &readyInput, &emittedBlock, &nextBlock, &overlap })
        buffer->clear();
    fill = 0;
    newestInput = numPartitions - 1;
    // An immediate level's first job finishes at the first boundary; a spread level has nothing
    // to compute before its first block is complete (its first two output blocks are silent).
    if (timing == Timing::immediate)
        beginJob();
    else
        nextUnit = getUnitsPerJob();
}

double FftPartitionLevel::advance (const float* input, float* output, int n) noexcept
{
    jassert (n >= 0 && n <= samplesToBoundary());
    std::memcpy (fillingInput.data() + fill, input, (size_t) n * sizeof (float));
    const float* pending = emittedBlock.data() + fill;
    for (int i = 0; i < n; ++i)
        output[i] += pending[i];
    fill += n;
    if (fill < partitionSize)
        return 0.0;

    fill = 0;
    double cost = 0.0;
    if (timing == Timing::immediate)
    {
        std::swap (fillingInput, readyInput); // the block just completed is this job's newest input
        cost = finishJob();
    }
    else
    {
        cost = finishJob();
        std::swap (fillingInput, readyInput); // the next job's input
    }
    std::swap (emittedBlock, nextBlock);
    beginJob();
    return cost;
}

double FftPartitionLevel::finishJob() noexcept
{
    double cost = 0.0;
    while (nextUnit < getUnitsPerJob())
        cost += runNextUnit();
    return cost;
}

void FftPartitionLevel::beginJob() noexcept
{
    jobSlot = (newestInput + 1) % numPartitions;
    nextUnit = 0;
    accumulator.clear();
}

FftPartitionLevel::Unit FftPartitionLevel::unitAt (int index) const noexcept
{
    // The products run in partition order, so that the sums round as they always have.
    if (index == 0)
        return { UnitKind::forward, 0 };
    return index <= numPartitions ? Unit { UnitKind::product, index - 1 } : Unit { UnitKind::inverse, 0 };
}

double FftPartitionLevel::unitCost (Unit unit) const noexcept
{
    return unit.kind == UnitKind::product ? productCost : transformCost;
}

double FftPartitionLevel::runNextUnit() noexcept
{
    jassert (nextUnit < getUnitsPerJob());
    const auto unit = unitAt (nextUnit++);
    switch (unit.kind)
    {
        case UnitKind::forward: runForward(); break;
        case UnitKind::product: runProduct (unit.partition); break;
        case UnitKind::inverse: runInverse(); break;
    }
    ++unitsRun;
    return unitCost (unit);
}

void FftPartitionLevel::runForward() noexcept
{
    fft.forward (readyInput.data(), realPart (inputSpectra, jobSlot), imagPart (inputSpectra, jobSlot));
    newestInput = jobSlot;
    ++transformsRun;
}

void FftPartitionLevel::runProduct (int partition) noexcept
{
    // Partition p meets the input block p blocks older than the job's newest.
    const int slot = (jobSlot - partition + numPartitions) % numPartitions;
    multiplyAccumulate (realPart (inputSpectra, slot), imagPart (inputSpectra, slot), realPart (partitionSpectra, partition),
                        imagPart (partitionSpectra, partition), accumulator.data(), accumulator.data() + binStride,
                        fft.getNumBins());
}

void FftPartitionLevel::runInverse() noexcept
{
    fft.inverse (accumulator.data(), accumulator.data() + binStride, resultTime.data());
    ++transformsRun;
    // The linear convolution of B inputs with B taps spans 2B − 1 samples: the first half
    // completes the job's block, the second half waits as the overlap for the block after it.
    const float* result = resultTime.data();
    for (int i = 0; i < partitionSize; ++i)
    {
        nextBlock[(size_t) i] = result[i] + overlap[(size_t) i];
        overlap[(size_t) i] = result[partitionSize + i];
    }
}
} // namespace rigforge
