#pragma once

// The tests' short ways to make and read WAV fixtures, over the library's WAV files.

#include <vector>

#include "platform/WavFiles.h"

namespace rigforge::test
{
/** Writes a mono 32-bit float WAV file, replacing any file there; true when every sample reached it. */
inline bool writeMonoWav (const juce::File& file, const std::vector<float>& samples, double sampleRate)
{
    juce::AudioBuffer<float> buffer (1, (int) samples.size());
    buffer.copyFrom (0, 0, samples.data(), (int) samples.size());
    return writeWavFile (file, buffer, sampleRate) == WavWriteResult::written;
}

/** The first channel of a file that was read; empty otherwise. */
inline std::vector<float> firstChannelOf (const WavFile& wav)
{
    if (! wav.wasRead() || wav.samples.getNumChannels() < 1)
        return {};
    return { wav.samples.getReadPointer (0), wav.samples.getReadPointer (0) + wav.samples.getNumSamples() };
}

/** The first channel of a WAV file; empty when it cannot be read. */
inline std::vector<float> readFirstChannel (const juce::File& file)
{
    return firstChannelOf (readWavFile (file));
}

/** A mono WAV file's samples and rate; empty (and the rate untouched) when the file cannot be
    read or is not mono. */
inline std::vector<float> readMonoWav (const juce::File& file, double& sampleRate)
{
    const auto wav = readWavFile (file);
    if (! wav.wasRead() || wav.numChannels != 1)
        return {};
    sampleRate = wav.sampleRate;
    return firstChannelOf (wav);
}
} // namespace rigforge::test
