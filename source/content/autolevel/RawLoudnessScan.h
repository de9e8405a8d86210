#pragma once

// A last resort for a model's stated loudness: a byte scan of the file for a "loudness" key,
// for files whose loudness sits where the JSON reading does not look.

#include <optional>

#include <juce_core/juce_core.h>

namespace rigforge::autolevel
{
/** The file is read in chunks of this many bytes. */
inline constexpr int kLoudnessScanChunkBytes = 32768;
/** What is kept of a chunk that held no value, so that a key split across chunks is found. */
inline constexpr int kLoudnessScanCarryBytes = 256;

/** The first finite number that follows a "loudness" key and a colon; none when the file cannot
    be read or holds no such number. */
std::optional<float> scanRawLoudness (const juce::String& path);
} // namespace rigforge::autolevel
