#pragma once

// What one processBlock hands to each stage of the chain: the work buffers and the block's
// context (length, rates, the parameter values and the flags read under the state lock).

#include <algorithm>
#include <vector>

#include "effects/PostAmpExpander.h"
#include "engine/ChainParameters.h"

namespace rigforge
{
/** The chain's work buffers, sized for `capacity` samples in prepareToPlay and never resized by
    processBlock. */
struct ChainBuffers
{
    std::vector<float> mono, scratch, preGate, left, right;
    std::vector<double> modelInput, modelOutput;

    void allocate (int capacity)
    {
        for (auto* buffer : { &mono, &scratch, &preGate, &left, &right })
            buffer->assign ((size_t) capacity, 0.0f);
        modelInput.assign ((size_t) capacity, 0.0);
        modelOutput.assign ((size_t) capacity, 0.0);
    }

    /** Every buffer has room for a block of `numSamples`. The stages rely on it; the chain makes
        sure of it before it runs them. */
    bool holds (int numSamples) const noexcept
    {
        const auto n = (size_t) std::max (0, numSamples);
        for (const auto* buffer : { &mono, &scratch, &preGate, &left, &right })
            if (buffer->size() < n)
                return false;
        return modelInput.size() >= n && modelOutput.size() >= n;
    }

    /** Sizes go to zero; the storage stays for the next prepareToPlay. */
    void release()
    {
        for (auto* buffer : { &mono, &left, &right })
            buffer->clear();
        modelInput.clear();
        modelOutput.clear();
    }
};

struct BlockContext
{
    int numSamples = 0;
    double sampleRate = 48000.0;
    int integerSampleRate = 48000;
    const ChainParameters& params;
    /** Output channels of the block (1 or 2); the stereo section's right side is only heard with 2. */
    int numOutputChannels = 2;
    bool debugLogging = false;
    bool postNamExpanderEnabled = true;
    float noiseGateThresholdDb = PostAmpExpander::kDefaultThresholdDb;
};
} // namespace rigforge
