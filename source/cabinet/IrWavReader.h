#pragma once

// Reads an impulse response from a RIFF/WAVE file: 16-, 24- and 32-bit PCM and 32- and 64-bit
// IEEE float, any channel count, of which the first channel is kept. Malformed files get an error
// message; nothing is read outside the file.

#include <cstdint>
#include <string>
#include <vector>

#include <juce_core/juce_core.h>

namespace rigforge
{
struct IrWavContents
{
    /** The first channel, at most one second of it (the rest would be cut anyway). */
    std::vector<float> samples;
    /** The frame count the file declares; samples it lacks read as zeros. */
    std::int64_t frames = 0;
    int channels = 0;
    int sampleRate = 0;
};

class IrWavReader
{
public:
    /** The highest sample rate accepted from a file; anything above it is taken as corruption. */
    static constexpr int kMaximumSampleRate = 768000;

    /** Reads the file at `path`. On failure the result carries the message for the console. */
    static juce::Result readFile (const juce::String& path, IrWavContents& contents);

    /** Reads from a stream; `path` only names the file in messages. */
    static juce::Result read (juce::InputStream& stream, const juce::String& path, IrWavContents& contents);
};
} // namespace rigforge
