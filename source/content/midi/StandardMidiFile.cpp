/*
 * Parses a Standard MIDI File of format 0 or 1 into channel messages stamped with seconds.
 * readFile checks the header and hands each MTrk chunk to readTrack, which collects messages and
 * tempo changes at absolute ticks. timeMessages then sorts everything by tick and converts ticks
 * to seconds, through the tempo map or the SMPTE rate. Every failure is thrown as a FileError deep
 * in the parse and caught once in read, which returns its message in place of the messages.
 */
#include "content/midi/StandardMidiFile.h"

#include <algorithm>
#include <optional>

namespace rigforge
{
namespace
{
constexpr std::uint32_t kDefaultMicrosecondsPerQuarter = 500000; // 120 beats per minute
// This caps a variable-length quantity at 28 bits, seven bits from each of four bytes.
constexpr int kMaxQuantityBytes = 4;

struct FileError
{
    std::string message;
};

/** A cursor over bytes that refuses to read past their end. */
class Reader
{
public:
    explicit Reader (std::span<const std::uint8_t> source) : bytes (source) {}

    bool atEnd() const noexcept { return position >= bytes.size(); }
    std::size_t remaining() const noexcept { return bytes.size() - position; }

    // Every read goes through byte, peek or take, so a short file ends in an error naming `what`
    // rather than in a read past the span.
    std::uint8_t byte (const char* what)
    {
        if (atEnd())
            throw FileError { std::string ("truncated ") + what };
        return bytes[position++];
    }

    /** The next byte, left to be read: a track that ends after an event's time is truncated. */
    std::uint8_t peek (const char* what) const
    {
        if (atEnd())
            throw FileError { std::string ("truncated ") + what };
        return bytes[position];
    }

    std::uint32_t bigEndian (int count, const char* what)
    {
        std::uint32_t value = 0;
        for (int i = 0; i < count; ++i)
            value = (value << 8) | byte (what);
        return value;
    }

    /** A variable-length quantity: seven bits a byte, at most four bytes. */
    std::uint32_t quantity (const char* what)
    {
        std::uint32_t value = 0;
        for (int i = 0; i < kMaxQuantityBytes; ++i)
        {
            const auto b = byte (what);
            // Example: bytes 0x81 0x00 give 1, then (1 << 7) | 0 = 128. A continuation bit still
            // set on the fourth byte is refused.
            value = (value << 7) | (b & 0x7Fu);
            if ((b & 0x80u) == 0)
                return value;
        }
        throw FileError { std::string ("a length or time in ") + what + " runs over four bytes" };
    }

    std::span<const std::uint8_t> take (std::size_t count, const char* what)
    {
        // The count is compared with what remains rather than added to position, so a huge claimed
        // length cannot wrap around.
        if (count > remaining())
            throw FileError { std::string (what) + " claims " + std::to_string (count) + " bytes where " + std::to_string (remaining())
                              + " remain" };
        const auto part = bytes.subspan (position, count);
        position += count;
        return part;
    }

private:
    std::span<const std::uint8_t> bytes;
    std::size_t position = 0;
};

struct TickedMessage
{
    // The tick counts from the start of its own track; every track starts at tick 0.
    std::uint64_t tick = 0;
    TimedMidiMessage message;
};

struct TempoChange
{
    std::uint64_t tick = 0;
    std::uint32_t microsecondsPerQuarter = kDefaultMicrosecondsPerQuarter;
};

/** How ticks become seconds: per quarter note (with the tempo map) or per SMPTE frame. */
struct Timing
{
    int ticksPerQuarter = 0;
    double secondsPerTick = 0.0; // SMPTE timing only
};

Timing readDivision (std::uint16_t division)
{
    Timing timing;
    // High bit clear means ticks per quarter note; zero is refused because timeMessages divides by
    // it.
    if ((division & 0x8000u) == 0)
    {
        if (division == 0)
            throw FileError { "the header's division is 0 ticks per quarter note" };
        timing.ticksPerQuarter = division;
        return timing;
    }
    // High bit set means the upper byte is minus the frame rate and the lower byte is ticks per
    // frame. Example: 0xE728 has an upper byte of -25 and 40 ticks per frame, so a tick lasts 1 /
    // (25 × 40) = 1 ms.
    const int framesPerSecond = -(int) (std::int8_t) (division >> 8);
    const int ticksPerFrame = division & 0xFF;
    if ((framesPerSecond != 24 && framesPerSecond != 25 && framesPerSecond != 29 && framesPerSecond != 30) || ticksPerFrame == 0)
        throw FileError { "the header's SMPTE division is not 24, 25, 29 or 30 frames a second with ticks per frame" };
    // 29 stands for the 29.97 rate, which is 30000/1001 frames a second.
    const double frames = framesPerSecond == 29 ? 30000.0 / 1001.0 : (double) framesPerSecond;
    timing.secondsPerTick = 1.0 / (frames * ticksPerFrame);
    return timing;
}

int dataBytesOf (int status) noexcept
{
    const int kind = status & 0xF0;
    // Program change and channel pressure carry one data byte; the other channel messages carry
    // two. This is only called with statuses from 0x80 to 0xEF.
    return kind == 0xC0 || kind == 0xD0 ? 1 : 2;
}

void readTrack (std::span<const std::uint8_t> track, int trackNumber, std::vector<TickedMessage>& messages,
                std::vector<TempoChange>& tempos)
{
    const std::string where = "track " + std::to_string (trackNumber);
    Reader reader (track);
    std::uint64_t tick = 0;
    int runningStatus = 0;
    while (! reader.atEnd())
    {
        // Each event's delta time is added to the running tick, giving the absolute tick the event
        // sits at.
        tick += reader.quantity (where.c_str());
        // The byte is peeked, not read: a data byte here belongs to a message under running status
        // and must stay for the loop below.
        int status = reader.peek (where.c_str());
        if (status >= 0x80)
            reader.byte (where.c_str());
        else if (runningStatus == 0)
            throw FileError { where + ": a data byte with no status before it (running status with nothing to run on)" };
        else
            status = runningStatus;

        if (status == 0xFF)
        {
            const int type = reader.byte (where.c_str());
            const auto data = reader.take (reader.quantity (where.c_str()), (where + ": a meta event").c_str());
            if (type == 0x2F)
                return; // end of track: anything after it is not played
            if (type == 0x51)
            {
                if (data.size() != 3)
                    throw FileError { where + ": a tempo event with " + std::to_string (data.size()) + " bytes instead of 3" };
                // The tempo is three big-endian bytes of microseconds per quarter note; 0x07 0xA1
                // 0x20 is 500000.
                const std::uint32_t microseconds = ((std::uint32_t) data[0] << 16) | ((std::uint32_t) data[1] << 8) | data[2];
                if (microseconds == 0)
                    throw FileError { where + ": a tempo of 0 microseconds per quarter note" };
                tempos.push_back ({ tick, microseconds });
            }
            // Meta and system-exclusive events end running status, so a data byte right after one
            // is an error.
            runningStatus = 0;
            continue;
        }
        if (status == 0xF0 || status == 0xF7)
        {
            reader.take (reader.quantity (where.c_str()), (where + ": a system-exclusive event").c_str());
            runningStatus = 0;
            continue;
        }
        // 0xF0, 0xF7 and 0xFF are handled above, so this catches the remaining system statuses.
        if (status > 0xF0)
            throw FileError { where + ": a system message (" + std::to_string (status) + ") that a file may not hold" };

        runningStatus = status;
        TickedMessage ticked;
        ticked.tick = tick;
        ticked.message.bytes[0] = (std::uint8_t) status;
        ticked.message.size = 1 + dataBytesOf (status);
        for (int i = 1; i < ticked.message.size; ++i)
        {
            const auto data = reader.byte (where.c_str());
            if (data >= 0x80)
                throw FileError { where + ": a status byte where a data byte belongs" };
            ticked.message.bytes[i] = data;
        }
        messages.push_back (ticked);
    }
    // A track without its end-of-track event still plays what it holds.
}

/** Seconds at each tick through the tempo map (tempos sorted by tick). */
void timeMessages (std::vector<TickedMessage>& messages, std::vector<TempoChange>& tempos, const Timing& timing)
{
    // The sort is stable, so messages at the same tick keep their file order, track by track,
    // since tracks were appended in turn.
    std::stable_sort (messages.begin(), messages.end(), [] (const auto& a, const auto& b) { return a.tick < b.tick; });
    // ticksPerQuarter is 0 only for SMPTE timing, where every tick lasts the same.
    if (timing.ticksPerQuarter == 0)
    {
        for (auto& m : messages)
            m.message.seconds = (double) m.tick * timing.secondsPerTick;
        return;
    }
    // Tempo events from every track form one map that applies to all messages.
    std::stable_sort (tempos.begin(), tempos.end(), [] (const auto& a, const auto& b) { return a.tick < b.tick; });
    std::size_t nextTempo = 0;
    std::uint64_t segmentTick = 0;
    double segmentSeconds = 0.0;
    double secondsPerTick = kDefaultMicrosecondsPerQuarter * 1e-6 / timing.ticksPerQuarter;
    for (auto& m : messages)
    {
        // Each tempo at or before the message's tick closes the current segment. Example: with 480
        // ticks a quarter, a tempo of 250000 at tick 960 and a message at tick 1440, the first
        // segment gives 960 × 0.5 / 480 = 1.0 s. The next gives 480 × 0.25 / 480 = 0.25 s, so the
        // message is at 1.25 s.
        while (nextTempo < tempos.size() && tempos[nextTempo].tick <= m.tick)
        {
            segmentSeconds += (double) (tempos[nextTempo].tick - segmentTick) * secondsPerTick;
            segmentTick = tempos[nextTempo].tick;
            secondsPerTick = tempos[nextTempo].microsecondsPerQuarter * 1e-6 / timing.ticksPerQuarter;
            ++nextTempo;
        }
        m.message.seconds = segmentSeconds + (double) (m.tick - segmentTick) * secondsPerTick;
    }
}

std::vector<TimedMidiMessage> readFile (std::span<const std::uint8_t> bytes)
{
    if (bytes.size() > StandardMidiFile::kMaxFileBytes)
        throw FileError { "the file is larger than " + std::to_string (StandardMidiFile::kMaxFileBytes) + " bytes" };
    Reader reader (bytes);
    if (bytes.size() < 4 || ! std::equal (bytes.begin(), bytes.begin() + 4, "MThd"))
        throw FileError { "not a Standard MIDI File (it does not start with an MThd header)" };
    reader.take (4, "the header");
    const auto headerLength = reader.bigEndian (4, "header");
    if (headerLength < 6)
        throw FileError { "the header chunk is " + std::to_string (headerLength) + " bytes, fewer than 6" };
    // The whole declared header chunk is taken, so header bytes past the first six are skipped.
    Reader header (reader.take (headerLength, "the header chunk"));
    const auto format = header.bigEndian (2, "header");
    const auto trackCount = header.bigEndian (2, "header");
    const auto timing = readDivision ((std::uint16_t) header.bigEndian (2, "header"));
    if (format > 1)
        throw FileError { "format " + std::to_string (format) + " files are not played (only formats 0 and 1)" };
    if (format == 0 && trackCount != 1)
        throw FileError { "a format 0 file must hold one track, this one declares " + std::to_string (trackCount) };

    std::vector<TickedMessage> messages;
    std::vector<TempoChange> tempos;
    std::uint32_t tracksRead = 0;
    // The loop stops after the declared number of track chunks; anything after them is never read.
    while (! reader.atEnd() && tracksRead < trackCount)
    {
        const auto type = reader.take (4, "a chunk's type");
        const auto length = reader.bigEndian (4, "a chunk's length");
        // The body is taken before its type is checked, so an unknown chunk is skipped whole but
        // must still fit in the file.
        const auto body = reader.take (length, "a chunk");
        if (std::equal (type.begin(), type.end(), "MTrk"))
            readTrack (body, (int) ++tracksRead, messages, tempos);
        // Chunks of other types are skipped, as the format asks.
    }
    if (tracksRead < trackCount)
        throw FileError { "the header declares " + std::to_string (trackCount) + " tracks, the file holds " + std::to_string (tracksRead) };
    timeMessages (messages, tempos, timing);

    std::vector<TimedMidiMessage> timed;
    timed.reserve (messages.size());
    for (const auto& m : messages)
        timed.push_back (m.message);
    return timed;
}
} // namespace

std::variant<std::vector<TimedMidiMessage>, std::string> StandardMidiFile::read (std::span<const std::uint8_t> bytes)
{
    try
    {
        return readFile (bytes);
    }
    catch (const FileError& error)
    {
        // Only FileError is caught; its message becomes the string alternative of the result.
        return error.message;
    }
}
} // namespace rigforge
