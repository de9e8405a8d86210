/*
 * Reads whole WAV files into float buffers and writes buffers out as WAV. readWavFile tries JUCE's
 * WAV reader first and, only when it refuses the file, walks the RIFF chunks itself to accept
 * 64-bit IEEE float data. Both paths fill one WavFile, keeping the header's channel count, rate
 * and sample size even when too many frames make it tooLong.
 */
#include "platform/WavFiles.h"

#include <cstring>
#include <limits>

#include <juce_audio_formats/juce_audio_formats.h>

namespace rigforge
{
namespace
{
// 3 is IEEE float; 0xfffe marks an extensible header whose real code sits in its sub-format.
constexpr int kFormatIeeeFloat = 3;
constexpr int kFormatExtensible = 0xfffe;

std::uint32_t littleEndian32 (const std::uint8_t* bytes) noexcept
{
    return (std::uint32_t) bytes[0] | ((std::uint32_t) bytes[1] << 8) | ((std::uint32_t) bytes[2] << 16)
           | ((std::uint32_t) bytes[3] << 24);
}

int littleEndian16 (const std::uint8_t* bytes) noexcept
{
    return (int) ((std::uint32_t) bytes[0] | ((std::uint32_t) bytes[1] << 8));
}

/** JUCE's reader refuses 64-bit samples, which editors write as "64-bit float" WAV: this reads
    those (plain or extensible IEEE float, any channel count) and nothing else. A data chunk
    that claims more than the file holds is read as far as the file goes. */
bool readSixtyFourBitFloat (const juce::File& file, WavFile& wav)
{
    juce::FileInputStream stream (file);
    std::uint8_t header[12];
    if (! stream.openedOk() || stream.read (header, 12) != 12 || std::memcmp (header, "RIFF", 4) != 0
        || std::memcmp (header + 8, "WAVE", 4) != 0)
        return false;

    int channels = 0, formatTag = 0, bits = 0;
    double rate = 0.0;
    bool formatSeen = false;
    while (! stream.isExhausted())
    {
        std::uint8_t chunk[8];
        if (stream.read (chunk, 8) != 8)
            return false;
        const auto size = littleEndian32 (chunk + 4);
        const auto bodyStart = stream.getPosition();
        if (std::memcmp (chunk, "fmt ", 4) == 0)
        {
            std::uint8_t format[40] = {};
            // At most 40 bytes are read, enough for the extensible fields; a plain 16-byte header
            // reads 16, and the seek at the loop's end skips any rest.
            const int wanted = (int) std::min<std::uint32_t> (size, sizeof (format));
            if (size < 16 || stream.read (format, wanted) != wanted)
                return false;
            formatTag = littleEndian16 (format);
            channels = littleEndian16 (format + 2);
            rate = (double) littleEndian32 (format + 4);
            bits = littleEndian16 (format + 14);
            // The sub-format begins at byte 24, so a shorter extensible header keeps the tag
            // 0xfffe and is refused at data.
            if (formatTag == kFormatExtensible && size >= 26)
                formatTag = littleEndian16 (format + 24); // the sub-format's first two bytes
            formatSeen = true;
        }
        else if (std::memcmp (chunk, "data", 4) == 0)
        {
            // A data chunk before fmt, or one not holding 64-bit float, ends the walk with
            // failure.
            if (! formatSeen || formatTag != kFormatIeeeFloat || bits != 64 || channels < 1 || rate <= 0.0)
                return false;
            const auto frameBytes = (juce::int64) channels * 8;
            // A claimed size past the end is cut to what remains: stereo 16-byte frames claiming a
            // million bytes with 800 left read 50 frames.
            const auto available = std::min<juce::int64> (size, stream.getTotalLength() - bodyStart);
            const auto frames = available / frameBytes;
            wav.numChannels = channels;
            wav.sampleRate = rate;
            wav.bitsPerSample = 64;
            if (frames > std::numeric_limits<int>::max())
            {
                wav.status = WavFile::Status::tooLong;
                return true;
            }
            wav.samples.setSize (channels, (int) frames);
            std::vector<std::uint8_t> frame ((size_t) frameBytes);
            for (int i = 0; i < (int) frames; ++i)
            {
                if (stream.read (frame.data(), (int) frameBytes) != (int) frameBytes)
                    return false;
                for (int channel = 0; channel < channels; ++channel)
                {
                    const auto* bytes = frame.data() + channel * 8;
                    // The two little-endian halves form the 64-bit pattern, copied bitwise into a
                    // double and narrowed to float.
                    const auto raw = (std::uint64_t) littleEndian32 (bytes) | ((std::uint64_t) littleEndian32 (bytes + 4) << 32);
                    double value;
                    std::memcpy (&value, &raw, sizeof (value));
                    wav.samples.setSample (channel, i, (float) value);
                }
            }
            wav.status = WavFile::Status::read;
            return true;
        }
        // Chunks are padded to even length: a 17-byte body starting at offset 20 is followed by
        // the next chunk at 38.
        stream.setPosition (bodyStart + (juce::int64) size + (juce::int64) (size & 1u));
    }
    return false;
}
} // namespace

WavFile readWavFile (const juce::File& file)
{
    WavFile wav;
    if (! file.existsAsFile())
        return wav;

    // Any later failure reports notWav; missing stays only for a path that is not a file.
    wav.status = WavFile::Status::notWav;
    auto stream = file.createInputStream();
    if (stream == nullptr)
        return wav;
    juce::WavAudioFormat format;
    std::unique_ptr<juce::AudioFormatReader> reader (format.createReaderFor (stream.release(), true));
    if (reader == nullptr)
    {
        // The fallback may have set some fields before failing, so the result is reset.
        if (! readSixtyFourBitFloat (file, wav))
        {
            wav = WavFile();
            wav.status = WavFile::Status::notWav;
        }
        return wav;
    }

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
    // Deleted first, as JUCE's output stream would otherwise write after the old contents.
    file.deleteFile();
    auto stream = file.createOutputStream();
    if (stream == nullptr)
        return WavWriteResult::cannotCreate;

    juce::WavAudioFormat format;
    std::unique_ptr<juce::AudioFormatWriter> writer (
        format.createWriterFor (stream.get(), sampleRate, (unsigned int) samples.getNumChannels(), bitsPerSample, {}, 0));
    if (writer == nullptr)
        return WavWriteResult::formatRefused;
    // Released only once the writer exists: on refusal the unique_ptr still owns the stream and
    // destroys it.
    stream.release(); // the writer owns the stream now
    return writer->writeFromAudioSampleBuffer (samples, 0, samples.getNumSamples()) ? WavWriteResult::written
                                                                                    : WavWriteResult::writeFailed;
}
} // namespace rigforge
