#pragma once

// Reads a Standard MIDI File (format 0 or 1) into its channel messages with their times in
// seconds from the start, the tempo map honoured (tempo changes in any track apply to all, as
// format 1 keeps them in the first). Input is untrusted: every length is checked against what is
// there, and a damaged file is refused with a message that names the problem.

#include <cstdint>
#include <span>
#include <string>
#include <variant>
#include <vector>

namespace rigforge
{
struct TimedMidiMessage
{
    double seconds = 0.0;
    std::uint8_t bytes[3] {};
    int size = 0;
};

class StandardMidiFile
{
public:
    /** Files larger than this are refused before they are read. */
    static constexpr std::size_t kMaxFileBytes = 64u * 1024u * 1024u;

    /** The file's channel messages in time order (the order of the file for equal times), or
        what is wrong with it. */
    static std::variant<std::vector<TimedMidiMessage>, std::string> read (std::span<const std::uint8_t> bytes);
};
} // namespace rigforge
