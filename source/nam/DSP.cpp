/*
 * Holds what every model shares: channel counts checked at construction, the host rate and block
 * size recorded by reset, loudness and level metadata, and a pass-through process. prewarm feeds
 * silence through the derived model's virtual process.
 */
#include "nam/DSP.h"

#include <algorithm>
#include <stdexcept>

namespace nam
{
DSP::DSP (int inChannelCount, int outChannelCount, double expectedSampleRate)
    : expectedRate (expectedSampleRate), numInputs (inChannelCount), numOutputs (outChannelCount)
{
    if (inChannelCount <= 0 || outChannelCount <= 0)
        throw std::runtime_error ("Channel counts must be positive");
}

void DSP::prewarm()
{
    if (maxFrames == 0)
        setMaxBufferSize (kDefaultMaxBufferSize);

    const int samples = prewarmSamples();
    if (samples <= 0)
        return;

    // Silence is fed in whole blocks, so up to one block more than prewarmSamples runs; 5000
    // samples in 4096-frame blocks make two blocks.
    const int blockSize = std::max (1, maxFrames);
    std::vector<std::vector<double>> inputs ((size_t) numInputs, std::vector<double> ((size_t) blockSize, 0.0));
    std::vector<std::vector<double>> outputs ((size_t) numOutputs, std::vector<double> ((size_t) blockSize, 0.0));
    std::vector<double*> inputPointers, outputPointers;
    for (auto& channel : inputs)
        inputPointers.push_back (channel.data());
    for (auto& channel : outputs)
        outputPointers.push_back (channel.data());

    for (int processed = 0; processed < samples; processed += blockSize)
        process (inputPointers.data(), outputPointers.data(), blockSize);
}

void DSP::process (double** input, double** output, int numFrames)
{
    if (numFrames < 1)
        return;
    // With one input and two outputs, channel 0 is copied and channel 1 is zeroed.
    const int copied = std::min (numInputs, numOutputs);
    for (int channel = 0; channel < copied; ++channel)
        std::copy (input[channel], input[channel] + numFrames, output[channel]);
    for (int channel = copied; channel < numOutputs; ++channel)
        std::fill (output[channel], output[channel] + numFrames, 0.0);
}

void DSP::reset (double sampleRate, int maxBufferSize)
{
    hostRate = sampleRate;
    hostRateKnown = true;
    // The buffer size is set before prewarm, so a derived model's virtual setMaxBufferSize sizes
    // its work buffers first.
    setMaxBufferSize (maxBufferSize);
    prewarm();
}

void DSP::setMaxBufferSize (int size)
{
    // Negative sizes become 0, which prewarm treats as unset.
    maxFrames = std::max (0, size);
}

void DSP::setLoudness (double newLoudness) noexcept
{
    loudnessValue = newLoudness;
    loudnessKnown = true;
}

void DSP::setInputLevel (float dBu) noexcept
{
    inputLevelValue = { true, dBu };
}

void DSP::setOutputLevel (float dBu) noexcept
{
    outputLevelValue = { true, dBu };
}
} // namespace nam
