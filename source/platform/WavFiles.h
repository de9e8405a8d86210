#pragma once

// Whole WAV files in and out of memory, for the command-line tool and the tests: the tool reads a
// player's recording and writes its render, the tests make and read their fixtures.

#include <juce_audio_basics/juce_audio_basics.h>

namespace rigforge
{
struct WavFile
{
    enum class Status
    {
        read,
        /** There is no such file. */
        missing,
        /** The file cannot be opened, or is not a WAV file that JUCE's reader (or, for 64-bit float
            samples, our own) accepts. */
        notWav,
        /** More frames than an AudioBuffer holds. */
        tooLong,
    };

    Status status = Status::missing;
    juce::AudioBuffer<float> samples;
    /** From the header: known once the file opened as WAV, even when it is too long to read. */
    int numChannels = 0;
    double sampleRate = 0.0;
    unsigned int bitsPerSample = 0;

    bool wasRead() const noexcept { return status == Status::read; }
};

/** Reads every channel and frame of a WAV file as floats. */
WavFile readWavFile (const juce::File& file);

enum class WavWriteResult
{
    written,
    /** The file cannot be created. */
    cannotCreate,
    /** JUCE's writer refuses the channel count, rate or sample size. */
    formatRefused,
    /** The samples did not all reach the file. */
    writeFailed,
};

/** Writes `samples` as a WAV file, replacing any file there: 32 bits means float samples, 16 and
    24 integer ones. */
WavWriteResult writeWavFile (const juce::File& file, const juce::AudioBuffer<float>& samples, double sampleRate,
                             int bitsPerSample = 32);
} // namespace rigforge
