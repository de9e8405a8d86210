// The Standard MIDI File reader: times through the tempo map, running status, both formats, and
// damaged files refused with a message instead of read past their end.

#include <random>

#include <gtest/gtest.h>

#include "content/midi/StandardMidiFile.h"

using namespace rigforge;

namespace
{
using Bytes = std::vector<std::uint8_t>;

// Each value is cut to its low byte, so callers can write bytes as ints.
void append (Bytes& to, std::initializer_list<int> values)
{
    for (const int v : values)
        to.push_back ((std::uint8_t) v);
}

// Writes the low `count` bytes most significant first, as SMF lengths and header fields are
// stored: 6 with count 4 gives 00 00 00 06.
void appendBigEndian (Bytes& to, std::uint32_t value, int count)
{
    for (int i = count - 1; i >= 0; --i)
        to.push_back ((std::uint8_t) (value >> (8 * i)));
}

// An MThd chunk of length 6 holding format, track count and division as 16-bit values.
Bytes header (int format, int tracks, int division)
{
    Bytes bytes { 'M', 'T', 'h', 'd' };
    appendBigEndian (bytes, 6, 4);
    appendBigEndian (bytes, (std::uint32_t) format, 2);
    appendBigEndian (bytes, (std::uint32_t) tracks, 2);
    appendBigEndian (bytes, (std::uint32_t) division, 2);
    return bytes;
}

// The length field is taken from `events`, so a test that needs a false length must build the
// bytes itself, as absurdLength does.
void appendTrack (Bytes& file, const Bytes& events)
{
    append (file, { 'M', 'T', 'r', 'k' });
    appendBigEndian (file, (std::uint32_t) events.size(), 4);
    file.insert (file.end(), events.begin(), events.end());
}

// Turns a read error into a test failure but still returns an empty list, so the caller's size
// check fails rather than the variant access throwing.
std::vector<TimedMidiMessage> readOk (const Bytes& file)
{
    auto result = StandardMidiFile::read (file);
    if (const auto* error = std::get_if<std::string> (&result))
    {
        ADD_FAILURE() << *error;
        return {};
    }
    return std::get<std::vector<TimedMidiMessage>> (result);
}

// The fallback text contains none of the searched words, so a file that reads cleanly fails its
// case.
std::string readError (const Bytes& file)
{
    auto result = StandardMidiFile::read (file);
    if (const auto* error = std::get_if<std::string> (&result))
        return *error;
    return "(read without error)";
}

TEST (StandardMidiFile, formatZeroWithRunningStatusAndATempoChange)
{
    // 96 ticks a quarter, and no tempo event before 0.75 s, so the earlier times use the default
    // 120 bpm, 0.5 s a quarter.
    auto file = header (0, 1, 96);
    appendTrack (file, {
                           0x00, 0xC0, 0x02,                   // t=0: program 2
                           0x60, 0xB0, 0x07, 0x40,             // 96 ticks (a quarter at 120 bpm): 0.5 s, CC 7 = 64
                           0x30, 0x07, 0x7F,                   // running status, 48 ticks later: 0.75 s
                           0x00, 0xFF, 0x51, 0x03, 0x0F, 0x42, 0x40, // tempo 1 000 000 us a quarter (60 bpm) from 0.75 s
                           0x81, 0x40, 0xC0, 0x05,             // 192 ticks (a VLQ of two bytes) = 2 quarters = 2 s later: 2.75 s
                           0x00, 0xF0, 0x02, 0x01, 0xF7,       // a system-exclusive event, skipped; it ends running status
                           0x00, 0xFF, 0x2F, 0x00,             // end of track
                           0x00, 0xC0, 0x09,                   // after the end: not played
                       });
    // Four messages: both program changes and both CC 7 messages. The tempo, sysex and
    // end-of-track events are not returned, and the program change after the end is never reached.
    const auto messages = readOk (file);
    ASSERT_EQ (messages.size(), 4u);
    const struct
    {
        double seconds;
        int size, b0, b1;
    } expected[] = { { 0.0, 2, 0xC0, 2 }, { 0.5, 3, 0xB0, 7 }, { 0.75, 3, 0xB0, 7 }, { 2.75, 2, 0xC0, 5 } };
    for (size_t i = 0; i < messages.size(); ++i)
    {
        EXPECT_NEAR (messages[i].seconds, expected[i].seconds, 1e-12) << i;
        EXPECT_EQ (messages[i].size, expected[i].size) << i;
        EXPECT_EQ (messages[i].bytes[0], expected[i].b0) << i;
        EXPECT_EQ (messages[i].bytes[1], expected[i].b1) << i;
    }
    // The running-status message reuses 0xB0 and carries its own data byte, 0x7F.
    EXPECT_EQ (messages[2].bytes[2], 0x7F);
}

TEST (StandardMidiFile, formatOneTakesTheTempoMapFromTheFirstTrackForEveryTrack)
{
    // Format 1 with 480 ticks a quarter; the second track has no tempo events of its own.
    auto file = header (1, 2, 480);
    appendTrack (file, { 0x00, 0xFF, 0x51, 0x03, 0x07, 0xA1, 0x20,   // 500 000 us: 120 bpm
                         0x83, 0x60, 0xFF, 0x51, 0x03, 0x03, 0xD0, 0x90, // at 480 ticks (0.5 s): 250 000 us, 240 bpm
                         0x00, 0xFF, 0x2F, 0x00 });
    appendTrack (file, { 0x87, 0x40, 0xC1, 0x03, // 960 ticks: 0.5 s + 480 ticks at 240 bpm = 0.75 s
                         0x00, 0xFF, 0x2F, 0x00 });
    append (file, { 'J', 'U', 'N', 'K', 0, 0, 0, 2, 1, 2 }); // an unknown chunk after the tracks: ignored
    const auto messages = readOk (file);
    ASSERT_EQ (messages.size(), 1u);
    // 0x87 0x40 is 7 * 128 + 64 = 960 ticks. The first 480 take 0.5 s at 120 bpm and the rest 0.25
    // s at 240 bpm, so this time depends on the second track using the first track's tempo map.
    EXPECT_NEAR (messages[0].seconds, 0.75, 1e-12);
    EXPECT_EQ (messages[0].bytes[0], 0xC1);
}

TEST (StandardMidiFile, smpteTimingCountsFrames)
{
    auto file = header (0, 1, (0xE7 << 8) | 40); // -25: 25 frames a second, 40 ticks a frame: 1 ms a tick
    appendTrack (file, { 0x83, 0x74, 0xB0, 0x01, 0x02 }); // 500 ticks
    const auto messages = readOk (file);
    ASSERT_EQ (messages.size(), 1u);
    // 0x83 0x74 is 3 * 128 + 116 = 500 ticks at 1 ms each. The track has no end-of-track event and
    // is still read.
    EXPECT_NEAR (messages[0].seconds, 0.5, 1e-12);
}

TEST (StandardMidiFile, damagedFilesAreRefusedWithTheirProblem)
{
    // Builds a header plus one track. The defaults give a valid format 0 file, so each case
    // changes one thing.
    const auto withTrack = [] (const Bytes& events, int format = 0, int tracks = 1, int division = 96) {
        auto file = header (format, tracks, division);
        appendTrack (file, events);
        return file;
    };
    auto truncatedChunk = withTrack ({ 0x00, 0xC0, 0x01 });
    // Drops two of the three event bytes while the chunk length still says 3.
    truncatedChunk.resize (truncatedChunk.size() - 2);
    auto absurdLength = header (0, 1, 96);
    // The length 0xFFFFFFF0 is 4294967280, far beyond the three bytes that follow, and must be
    // refused, not read.
    append (absurdLength, { 'M', 'T', 'r', 'k', 0xFF, 0xFF, 0xFF, 0xF0, 0x00, 0xC0, 0x01 });
    // A header chunk length of 4, two bytes short of the six the fields need.
    auto shortHeader = Bytes { 'M', 'T', 'h', 'd', 0, 0, 0, 4, 0, 0, 0, 1 };
    // Claims six header bytes when only two are present.
    auto headerPastEnd = Bytes { 'M', 'T', 'h', 'd', 0, 0, 0, 6, 0, 0 };

    const struct
    {
        const char* name;
        Bytes file;
        const char* words;
    } cases[] = {
        { "empty", {}, "MThd" },
        { "another file", { 'R', 'I', 'F', 'F', 0, 0, 0, 0 }, "MThd" },
        { "short header chunk", shortHeader, "fewer than 6" },
        { "header past the end", headerPastEnd, "the header chunk claims" },
        { "truncated chunk", truncatedChunk, "a chunk claims" },
        { "absurd chunk length", absurdLength, "a chunk claims 4294967280 bytes" },
        { "missing tracks", header (1, 3, 96), "declares 3 tracks" },
        { "format 2", withTrack ({}, 2), "format 2" },
        { "format 0 with two tracks", withTrack ({}, 0, 2), "one track" },
        { "zero division", withTrack ({}, 0, 1, 0), "division" },
        { "bad SMPTE rate", withTrack ({}, 0, 1, (0xE0 << 8) | 4), "SMPTE" },
        { "running status at the start", withTrack ({ 0x00, 0x40, 0x40 }), "running status" },
        { "running status after a meta event", withTrack ({ 0x00, 0xB0, 1, 2, 0x00, 0xFF, 0x01, 0x00, 0x00, 0x01, 0x02 }), "running status" },
        { "message cut short", withTrack ({ 0x00, 0xB0, 0x07 }), "truncated track 1" },
        { "track ends after an event's time", withTrack ({ 0x00 }), "truncated track 1" },
        { "status where data belongs", withTrack ({ 0x00, 0xB0, 0x07, 0x90 }), "status byte" },
        { "five-byte time", withTrack ({ 0x81, 0x81, 0x81, 0x81, 0x01, 0xC0, 0x01 }), "four bytes" },
        { "meta event past the end", withTrack ({ 0x00, 0xFF, 0x01, 0x7F, 0x41 }), "meta event claims 127" },
        { "sysex past the end", withTrack ({ 0x00, 0xF0, 0x8F, 0xFF, 0xFF, 0x7F }), "system-exclusive event claims" },
        { "short tempo", withTrack ({ 0x00, 0xFF, 0x51, 0x02, 0x01, 0x02 }), "tempo event with 2 bytes" },
        { "zero tempo", withTrack ({ 0x00, 0xFF, 0x51, 0x03, 0x00, 0x00, 0x00 }), "tempo of 0" },
        { "system real-time byte", withTrack ({ 0x00, 0xF8 }), "system message" },
    };
    // Errors are matched by substring, so each case pins key words, not full text. Among them: a
    // header declaring 3 tracks holds none, a format 0 file must hold one track, a time may use at
    // most four VLQ bytes, the sysex length 0x8F 0xFF 0xFF 0x7F decodes to 33554431, and a
    // real-time byte such as 0xF8 cannot start an event.
    for (const auto& c : cases)
    {
        const auto error = readError (c.file);
        EXPECT_NE (error.find (c.words), std::string::npos) << c.name << ": " << error;
    }
}

TEST (StandardMidiFile, anyDamageToAGoodFileIsReadOrRefusedNeverOverrun)
{
    // Every truncation and many random byte changes of a valid file: each is read or refused, and
    // what is read keeps its times finite and in order (the sanitizer builds watch the reads).
    auto good = header (1, 2, 96);
    // Track 1 sets 120 bpm and holds one program change, 96 ticks in.
    appendTrack (good, { 0x00, 0xFF, 0x51, 0x03, 0x07, 0xA1, 0x20, 0x60, 0xC0, 0x01, 0x00, 0xFF, 0x2F, 0x00 });
    // Track 2 uses running status for its second CC and holds a sysex event, so damage can land in
    // both paths. Together the tracks give the three messages checked here.
    appendTrack (good, { 0x10, 0xB0, 0x07, 0x20, 0x10, 0x07, 0x30, 0x00, 0xF0, 0x01, 0xF7, 0x00, 0xFF, 0x2F, 0x00 });
    ASSERT_EQ (readOk (good).size(), 3u);

    // Either result is allowed. A message list must have finite, non-negative, non-decreasing
    // times, and a refusal must carry a non-empty message.
    const auto check = [] (const Bytes& file) {
        auto result = StandardMidiFile::read (file);
        if (const auto* messages = std::get_if<std::vector<TimedMidiMessage>> (&result))
        {
            for (size_t i = 0; i < messages->size(); ++i)
            {
                ASSERT_TRUE (std::isfinite ((*messages)[i].seconds));
                ASSERT_GE ((*messages)[i].seconds, 0.0);
                if (i > 0)
                {
                    ASSERT_GE ((*messages)[i].seconds, (*messages)[i - 1].seconds);
                }
            }
        }
        else
        {
            ASSERT_FALSE (std::get<std::string> (result).empty());
        }
    };
    for (size_t length = 0; length < good.size(); ++length)
        check (Bytes (good.begin(), good.begin() + (long) length));
    // A fixed seed makes the 5000 damaged files the same on every run.
    std::mt19937 random (32u);
    for (int round = 0; round < 5000; ++round)
    {
        auto damaged = good;
        // One to four bytes are overwritten at random positions, which may repeat.
        const int changes = 1 + (int) (random() % 4);
        for (int c = 0; c < changes; ++c)
            damaged[random() % damaged.size()] = (std::uint8_t) random();
        check (damaged);
    }
}
} // namespace
