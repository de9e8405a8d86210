#pragma once

// Builds RIFF/WAVE files byte by byte for the impulse-response reader's tests, including broken
// ones (wrong sizes, odd chunks, missing pieces).

#include <cstdint>
#include <cstring>
#include <string>
#include <vector>

#include "support/TemporaryFolder.h"

namespace rigforge::test
{
using Bytes = std::vector<std::uint8_t>;

inline void appendLittleEndian (Bytes& bytes, std::uint64_t value, int byteCount)
{
    for (int i = 0; i < byteCount; ++i)
        bytes.push_back ((std::uint8_t) (value >> (8 * i)));
}

inline void appendText (Bytes& bytes, const char* text)
{
    // Byte by byte: GCC 12's -Wstringop-overflow misreads a vector range insert here at -O3.
    for (const char* c = text; *c != 0; ++c)
        bytes.push_back ((std::uint8_t) *c);
}

/** The body of a "fmt " chunk; `extraBytes` zeros follow the 16 standard bytes. */
inline Bytes formatBody (int formatTag, int channels, std::uint32_t sampleRate, int bitsPerSample, int extraBytes = 0)
{
    Bytes body;
    const int blockAlign = channels * bitsPerSample / 8;
    appendLittleEndian (body, (std::uint64_t) formatTag, 2);
    appendLittleEndian (body, (std::uint64_t) channels, 2);
    appendLittleEndian (body, sampleRate, 4);
    appendLittleEndian (body, (std::uint64_t) sampleRate * (std::uint64_t) blockAlign, 4);
    appendLittleEndian (body, (std::uint64_t) blockAlign, 2);
    appendLittleEndian (body, (std::uint64_t) bitsPerSample, 2);
    body.insert (body.end(), (size_t) extraBytes, 0);
    return body;
}

/** Interleaved samples encoded as `bits`-bit PCM integers (values are already integers). */
inline Bytes pcmBody (const std::vector<std::int64_t>& values, int bits)
{
    Bytes body;
    for (auto value : values)
        appendLittleEndian (body, (std::uint64_t) value, bits / 8);
    return body;
}

inline Bytes float32Body (const std::vector<float>& values)
{
    Bytes body;
    for (auto value : values)
    {
        std::uint32_t raw;
        std::memcpy (&raw, &value, 4);
        appendLittleEndian (body, raw, 4);
    }
    return body;
}

inline Bytes float64Body (const std::vector<double>& values)
{
    Bytes body;
    for (auto value : values)
    {
        std::uint64_t raw;
        std::memcpy (&raw, &value, 8);
        appendLittleEndian (body, raw, 8);
    }
    return body;
}

/** A RIFF/WAVE file assembled from chunks in the order they are added. */
class WavBuilder
{
public:
    /** Adds a chunk; its size field says `declaredSize` when given, else the body's length. A pad
        byte follows an odd-sized body when `pad` is set. */
    WavBuilder& chunk (const char* id, const Bytes& body, std::int64_t declaredSize = -1, bool pad = true)
    {
        appendText (chunks, id);
        appendLittleEndian (chunks, (std::uint64_t) (declaredSize >= 0 ? declaredSize : (std::int64_t) body.size()), 4);
        chunks.insert (chunks.end(), body.begin(), body.end());
        if (pad && body.size() % 2 == 1)
            chunks.push_back (0);
        return *this;
    }

    Bytes bytes() const
    {
        Bytes file;
        appendText (file, "RIFF");
        appendLittleEndian (file, chunks.size() + 4, 4);
        appendText (file, "WAVE");
        file.insert (file.end(), chunks.begin(), chunks.end());
        return file;
    }

private:
    Bytes chunks;
};

} // namespace rigforge::test
