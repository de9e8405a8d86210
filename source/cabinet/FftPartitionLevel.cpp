#include "cabinet/FftPartitionLevel.h"

#include <algorithm>
#include <cstring>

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
} // namespace

FftPartitionLevel::FftPartitionLevel (const float* taps, int numTaps, int size)
    : partitionSize (size),
      numPartitions ((numTaps + size - 1) / size),
      fft (2 * size),
      binStride (roundUpToAlignment (fft.getNumBins()))
{
    jassert (taps != nullptr && numTaps >= 1 && juce::isPowerOfTwo (size));
    const auto spectrumFloats = (size_t) (2 * binStride);
    partitionSpectra.allocate (spectrumFloats * (size_t) numPartitions);
    inputSpectra.allocate (spectrumFloats * (size_t) numPartitions);
    accumulator.allocate (spectrumFloats);
    inputTime.allocate ((size_t) (2 * size));
    resultTime.allocate ((size_t) (2 * size));
    outputBlock.allocate ((size_t) size);
    overlap.allocate ((size_t) size);
    transformPartitions (taps, numTaps);
}

void FftPartitionLevel::transformPartitions (const float* taps, int numTaps)
{
    // Both transforms are unscaled, so the partitions carry the 1 / N of the round trip.
    const float scale = 1.0f / (float) fft.getSize();
    for (int p = 0; p < numPartitions; ++p)
    {
        inputTime.clear();
        const int first = p * partitionSize;
        const int count = std::min (partitionSize, numTaps - first);
        for (int m = 0; m < count; ++m)
            inputTime[(size_t) m] = taps[first + m] * scale;
        fft.forward (inputTime.data(), realPart (partitionSpectra, p), imagPart (partitionSpectra, p));
    }
    inputTime.clear();
}

void FftPartitionLevel::reset() noexcept
{
    inputSpectra.clear();
    inputTime.clear();
    outputBlock.clear();
    overlap.clear();
    newestInput = 0;
    fill = 0;
}

void FftPartitionLevel::process (const float* input, float* output, int n) noexcept
{
    jassert ((input != nullptr && output != nullptr) || n <= 0);
    // Output block k + 1 is computed the moment input block k is complete, and it is emitted
    // while block k + 1 comes in.
    int done = 0;
    while (done < n)
    {
        const int count = std::min (partitionSize - fill, n - done);
        std::memcpy (inputTime.data() + fill, input + done, (size_t) count * sizeof (float));
        const float* pending = outputBlock.data() + fill;
        for (int i = 0; i < count; ++i)
            output[done + i] += pending[i];

        fill += count;
        done += count;
        if (fill == partitionSize)
        {
            computeNextOutputBlock();
            fill = 0;
        }
    }
}

void FftPartitionLevel::computeNextOutputBlock() noexcept
{
    newestInput = (newestInput + 1) % numPartitions;
    fft.forward (inputTime.data(), realPart (inputSpectra, newestInput), imagPart (inputSpectra, newestInput));

    accumulateProducts();
    fft.inverse (accumulator.data(), accumulator.data() + binStride, resultTime.data());

    // The linear convolution of B inputs with B taps spans 2B − 1 samples: the first half
    // completes the next block, the second half waits as the overlap for the block after it.
    const float* result = resultTime.data();
    for (int i = 0; i < partitionSize; ++i)
    {
        outputBlock[(size_t) i] = result[i] + overlap[(size_t) i];
        overlap[(size_t) i] = result[partitionSize + i];
    }
}

void FftPartitionLevel::accumulateProducts() noexcept
{
    accumulator.clear();
    float* accRe = accumulator.data();
    float* accIm = accRe + binStride;
    const int bins = fft.getNumBins();

    // Partition p meets the input block p blocks older than the newest.
    for (int p = 0; p < numPartitions; ++p)
    {
        const int slot = (newestInput - p + numPartitions) % numPartitions;
        multiplyAccumulate (realPart (inputSpectra, slot), imagPart (inputSpectra, slot),
                            realPart (partitionSpectra, p), imagPart (partitionSpectra, p), accRe, accIm, bins);
    }
}
} // namespace rigforge
