#include "platform/WavFiles.h"

#include <limits>

#include <juce_audio_formats/juce_audio_formats.h>

namespace rigforge
{
WavFile readWavFile (const juce::File& file)
{
    WavFile wav;
    if (! file.existsAsFile())
        return wav;

    wav.status = WavFile::Status::notWav;
    auto stream = file.createInputStream();
    if (stream == nullptr)
        return wav;
    juce::WavAudioFormat format;
    std::unique_ptr<juce::AudioFormatReader> reader (format.createReaderFor (stream.release(), true));
    if (reader == nullptr)
        return wav;

    wav.numChannels = (int) reader->numChannels;
    wav.sampleRate = reader->sampleRate;
    wav.bitsPerSample = reader->bitsPerSample;
    if (reader->lengthInSamples > std::numeric_limits<int>::max())
    {
        wav.status = WavFile::Status::tooLong;
        return wav;
    }

    const int length = (int) reader->lengthInSamples;
    wav.status = WavFile::Status::read;
    wav.samples.setSize (wav.numChannels, length);
    reader->read (&wav.samples, 0, length, 0, true, true);
    return wav;
}

WavWriteResult writeWavFile (const juce::File& file, const juce::AudioBuffer<float>& samples, double sampleRate, int bitsPerSample)
{
    file.deleteFile();
    auto stream = file.createOutputStream();
    if (stream == nullptr)
        return WavWriteResult::cannotCreate;

    juce::WavAudioFormat format;
    std::unique_ptr<juce::AudioFormatWriter> writer (
        format.createWriterFor (stream.get(), sampleRate, (unsigned int) samples.getNumChannels(), bitsPerSample, {}, 0));
    if (writer == nullptr)
        return WavWriteResult::formatRefused;
    stream.release(); // the writer owns the stream now
    return writer->writeFromAudioSampleBuffer (samples, 0, samples.getNumSamples()) ? WavWriteResult::written
                                                                                    : WavWriteResult::writeFailed;
}
} // namespace rigforge
