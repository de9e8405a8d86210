/*
 * Parses a RIFF/WAVE stream into the first channel of an impulse response. readFile opens a file
 * and hands the stream to read. read checks the 12-byte header, and findChunks walks the chunks to
 * fill FormatChunk and DataChunk. The format is then validated, and readFirstChannel decodes at
 * most one second of frames through decodeSample. The stream position is shared state: findChunks
 * leaves it wherever its walk stopped, so read must seek back to the data body before decoding.
 */
#include "cabinet/IrWavReader.h"

#include <algorithm>
#include <cmath>
#include <cstring>

namespace rigforge
{
namespace
{
constexpr int kFormatPcm = 1;
constexpr int kFormatIeeeFloat = 3;
constexpr int kFormatChunkMinimumSize = 16;
// Size of the read buffer (65536 bytes); readFirstChannel derives how many frames each read takes
// from it.
constexpr int kReadChunkBytes = 1 << 16;

struct FormatChunk
{
    bool seen = false;
    int formatTag = 0;
    int channels = 0;
    std::uint32_t sampleRate = 0;
    int bitsPerSample = 0;
};

struct DataChunk
{
    bool seen = false;
    // Stream offset of the data body, recorded during the walk so that read can seek back to it
    // later.
    juce::int64 position = 0;
    std::uint32_t size = 0;
};

std::uint32_t littleEndian32 (const std::uint8_t* bytes)
{
    return (std::uint32_t) bytes[0] | ((std::uint32_t) bytes[1] << 8) | ((std::uint32_t) bytes[2] << 16)
           | ((std::uint32_t) bytes[3] << 24);
}

int littleEndian16 (const std::uint8_t* bytes)
{
    return (int) ((std::uint32_t) bytes[0] | ((std::uint32_t) bytes[1] << 8));
}

bool readExactly (juce::InputStream& stream, void* destination, int count)
{
    // A short read counts as failure; callers take that as the end of the stream.
    return stream.read (destination, count) == count;
}

/** RIFF pads odd-sized chunks to an even length, but some writers leave the pad byte out. A chunk
    id never starts with a zero byte, so a zero here can only be padding. */
void skipPadByte (juce::InputStream& stream, std::uint32_t chunkSize)
{
    if ((chunkSize & 1u) == 0)
        return;
    const auto position = stream.getPosition();
    std::uint8_t pad = 0xff;
    // If the read fails or the byte is not zero, the byte belongs to the next chunk header, so the
    // position is restored.
    if (stream.read (&pad, 1) != 1 || pad != 0)
        stream.setPosition (position);
}

void skipChunkBody (juce::InputStream& stream, juce::int64 bodyStart, std::uint32_t size)
{
    // Seeks by the declared size instead of reading, so unknown chunks and the bytes of a "fmt "
    // body beyond its first 16 are passed over.
    stream.setPosition (bodyStart + (juce::int64) size);
    skipPadByte (stream, size);
}

bool readFormatBody (juce::InputStream& stream, FormatChunk& format)
{
    std::uint8_t body[kFormatChunkMinimumSize];
    if (! readExactly (stream, body, kFormatChunkMinimumSize))
        return false;
    format.formatTag = littleEndian16 (body);
    format.channels = littleEndian16 (body + 2);
    format.sampleRate = littleEndian32 (body + 4);
    // Bytes 8–13 (byte rate, block align) are ignored; read recomputes the frame size from the bit
    // depth and channel count.
    format.bitsPerSample = littleEndian16 (body + 14); // after byte rate and block align
    format.seen = true;
    return true;
}

/** Walks the chunks until both "fmt " and "data" are found or the file ends. */
juce::Result findChunks (juce::InputStream& stream, const juce::String& path, FormatChunk& format, DataChunk& data)
{
    while (! (format.seen && data.seen))
    {
        std::uint8_t header[8];
        // Running out of header bytes ends the walk; the check after the loop then reports
        // whichever chunk is missing.
        if (! readExactly (stream, header, 8))
            break;
        const auto size = littleEndian32 (header + 4);
        const auto bodyStart = stream.getPosition();

        if (std::memcmp (header, "fmt ", 4) == 0)
        {
            // A declared size below 16 fails at once, so readFormatBody never reads into the
            // following chunk.
            if (size < (std::uint32_t) kFormatChunkMinimumSize)
                return juce::Result::fail ("Invalid WAV file format for IR: " + path);
            if (! readFormatBody (stream, format))
                break;
            skipChunkBody (stream, bodyStart, size);
        }
        else if (std::memcmp (header, "data", 4) == 0)
        {
            // The size is as declared and may exceed the file; readFirstChannel leaves any frames
            // the file lacks at zero. If the format was already seen, the loop ends here with the
            // stream at the body start.
            data = { true, bodyStart, size };
            // Normally the last chunk needed; when the format follows it, walk on and come back.
            if (! format.seen)
                skipChunkBody (stream, bodyStart, size);
        }
        else
        {
            skipChunkBody (stream, bodyStart, size);
        }
    }
    if (! format.seen || ! data.seen)
        return juce::Result::fail ("Could not find fmt or data chunk in WAV file: " + path);
    return juce::Result::ok();
}

enum class SampleEncoding
{
    int16,
    int24,
    int32,
    float32,
    float64,
    unsupported
};

SampleEncoding encodingOf (const FormatChunk& format)
{
    // Tag 3 selects float by width. Any other tag falls through to the integer widths, because
    // read has already refused tags other than 1 and 3.
    if (format.formatTag == kFormatIeeeFloat)
        return format.bitsPerSample == 32 ? SampleEncoding::float32
             : format.bitsPerSample == 64 ? SampleEncoding::float64
                                          : SampleEncoding::unsupported;
    switch (format.bitsPerSample)
    {
        case 16: return SampleEncoding::int16;
        case 24: return SampleEncoding::int24;
        case 32: return SampleEncoding::int32;
        default: return SampleEncoding::unsupported;
    }
}

float decodeSample (const std::uint8_t* bytes, SampleEncoding encoding)
{
    switch (encoding)
    {
        case SampleEncoding::int16:
            // Scaling by 2^-15 maps -32768 to exactly -1.0 and 32767 to just under 1.0.
            return (float) ((double) (std::int16_t) littleEndian16 (bytes) * 0x1p-15);
        case SampleEncoding::int24:
        {
            const auto raw = (std::uint32_t) bytes[0] | ((std::uint32_t) bytes[1] << 8) | ((std::uint32_t) bytes[2] << 16);
            // Example: bytes FF FF FF give raw 0xFFFFFF; shifting left to 0xFFFFFF00 and back as
            // signed yields -1.
            const auto value = (std::int32_t) (raw << 8) >> 8; // sign-extend the 24 bits
            return (float) ((double) value * 0x1p-23);
        }
        case SampleEncoding::int32:
            return (float) ((double) (std::int32_t) littleEndian32 (bytes) * 0x1p-31);
        case SampleEncoding::float32:
        {
            const auto raw = littleEndian32 (bytes);
            float value;
            std::memcpy (&value, &raw, sizeof (value));
            return value;
        }
        case SampleEncoding::float64:
        {
            const auto raw = (std::uint64_t) littleEndian32 (bytes) | ((std::uint64_t) littleEndian32 (bytes + 4) << 32);
            double value;
            std::memcpy (&value, &raw, sizeof (value));
            return (float) value;
        }
        case SampleEncoding::unsupported:
            break;
    }
    return 0.0f;
}

/** Reads the first channel of `frames` frames; frames missing from the file stay zero. */
void readFirstChannel (juce::InputStream& stream, SampleEncoding encoding, int frameBytes, int bytesPerSample,
                       std::vector<float>& samples)
{
    // Example: 24-bit stereo has frameBytes 6, giving 65536 / 6 = 10922 frames per read. The max
    // keeps at least one frame when a single frame exceeds 64 KiB.
    const int framesPerRead = std::max (1, kReadChunkBytes / frameBytes);
    std::vector<std::uint8_t> bytes ((size_t) framesPerRead * (size_t) frameBytes);
    const auto frames = samples.size();

    for (size_t first = 0; first < frames; first += (size_t) framesPerRead)
    {
        const auto wanted = std::min ((size_t) framesPerRead, frames - first);
        const auto got = stream.read (bytes.data(), (int) (wanted * (size_t) frameBytes));
        const auto completeFrames = (size_t) std::max (0, got) / (size_t) frameBytes;
        // A read that ends mid-frame still yields that frame's first-channel sample if its bytes
        // arrived. Example: frameBytes 6, bytesPerSample 3, got 10: one complete frame plus a
        // 4-byte remainder of at least 3, so two samples are decoded.
        const bool firstChannelOfPartialFrame = (size_t) std::max (0, got) % (size_t) frameBytes >= (size_t) bytesPerSample;
        const auto decodable = completeFrames + (firstChannelOfPartialFrame ? 1 : 0);
        for (size_t frame = 0; frame < decodable; ++frame)
            samples[first + frame] = decodeSample (bytes.data() + frame * (size_t) frameBytes, encoding);
        // A short read means the stream has ended; the remaining samples keep the zeros from
        // assign.
        if (completeFrames < wanted)
            return;
    }
}
} // namespace

juce::Result IrWavReader::readFile (const juce::String& path, IrWavContents& contents)
{
    // Relative paths resolve against the current working directory.
    const auto file = juce::File::getCurrentWorkingDirectory().getChildFile (path);
    juce::FileInputStream stream (file);
    // A directory is refused even if the stream reports that it opened.
    if (! stream.openedOk() || file.isDirectory())
        return juce::Result::fail ("Could not open IR file: " + path);
    return read (stream, path, contents);
}

juce::Result IrWavReader::read (juce::InputStream& stream, const juce::String& path, IrWavContents& contents)
{
    std::uint8_t header[12];
    if (! readExactly (stream, header, 12) || std::memcmp (header, "RIFF", 4) != 0 || std::memcmp (header + 8, "WAVE", 4) != 0)
        return juce::Result::fail ("Invalid WAV file format for IR: " + path);

    FormatChunk format;
    DataChunk data;
    if (auto found = findChunks (stream, path, format, data); found.failed())
        return found;

    // Other tags are refused before encodingOf runs, since that function treats every non-float
    // tag as integer PCM.
    if (format.formatTag != kFormatPcm && format.formatTag != kFormatIeeeFloat)
        return juce::Result::fail ("Only PCM and IEEE float WAV files are supported for IR: " + path);
    const auto encoding = encodingOf (format);
    if (encoding == SampleEncoding::unsupported)
        return juce::Result::fail ("Unsupported bit depth for IR: " + juce::String (format.bitsPerSample));
    if (format.channels < 1)
        return juce::Result::fail ("Invalid WAV file format for IR: " + path);
    // The upper bound keeps the int cast below in range and caps the sample buffer, whose length
    // is at most sampleRate.
    if (format.sampleRate < 1 || format.sampleRate > (std::uint32_t) kMaximumSampleRate)
        return juce::Result::fail ("Unsupported sample rate for IR: " + juce::String ((juce::int64) format.sampleRate));

    const int bytesPerSample = format.bitsPerSample / 8;
    const int frameBytes = bytesPerSample * format.channels;
    // Example: 96000 data bytes of 24-bit stereo give 96000 / 3 / 2 = 16000 frames; bytes of a
    // trailing partial frame are dropped by the integer division.
    contents.frames = (std::int64_t) data.size / bytesPerSample / format.channels;
    contents.channels = format.channels;
    contents.sampleRate = (int) format.sampleRate;
    if (contents.frames < 1)
        return juce::Result::fail ("No samples in IR file: " + path);

    // Keeps at most one second: a file of 96000 frames at 48000 Hz keeps 48000 samples.
    const auto kept = std::min<std::int64_t> (contents.frames, contents.sampleRate);
    contents.samples.assign ((size_t) kept, 0.0f);
    // findChunks may have stopped past the data body, so decoding must start from the recorded
    // offset.
    stream.setPosition (data.position);
    readFirstChannel (stream, encoding, frameBytes, bytesPerSample, contents.samples);

    // Only the float encodings can yield NaN or infinity; one such sample fails the whole file.
    if (! std::all_of (contents.samples.begin(), contents.samples.end(), [] (float s) { return std::isfinite (s); }))
        return juce::Result::fail ("Non-finite samples in IR file: " + path);
    return juce::Result::ok();
}
} // namespace rigforge
