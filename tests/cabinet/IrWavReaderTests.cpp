// The impulse-response WAV reader: sample formats, the first-channel fold, chunk walking and its
// errors, and files that are truncated, oversized or garbage.

#include <gtest/gtest.h>
#include <cmath>
#include <limits>
#include <random>

#include "cabinet/IRProcessor.h"
#include "cabinet/WavFixture.h"

namespace rigforge::test
{
namespace
{
// Holds everything a single load produced: whether loadWav succeeded, both captured streams, and
// the processor that did the loading.
struct LoadOutcome
{
    bool loaded = false;
    std::string out, err;
    IRProcessor processor;
};

// Writes the bytes to a file in a temporary folder, then loads that file with both streams
// captured. The load finishes inside this call, while the folder still exists.
std::unique_ptr<LoadOutcome> loadBytes (const Bytes& bytes, const juce::String& name = "ir.wav")
{
    TemporaryFolder folder;
    const auto file = folder.write (name, bytes);
    auto outcome = std::make_unique<LoadOutcome>();
    testing::internal::CaptureStdout();
    testing::internal::CaptureStderr();
    outcome->loaded = outcome->processor.loadWav (file.getFullPathName());
    outcome->err = testing::internal::GetCapturedStderr();
    outcome->out = testing::internal::GetCapturedStdout();
    return outcome;
}

// Builds a WAV with one fmt chunk and one data chunk for a single channel, with the rate
// defaulting to 48 kHz.
Bytes monoFile (int formatTag, int bits, const Bytes& data, std::uint32_t rate = 48000)
{
    return WavBuilder().chunk ("fmt ", formatBody (formatTag, 1, rate, bits)).chunk ("data", data).bytes();
}

struct FormatCase
{
    const char* name;
    int formatTag;
    int bits;
    Bytes data;
};

// Every supported encoding must decode the same three values. Integers are divided by 2^(bits−1):
// 16384 / 32768, 4194304 / 8388608 and 1073741824 / 2^31 all give 0.5. Each load must also leave
// the processor ready and marked as a file response.
TEST (IrWavReader, DecodesEverySupportedSampleFormat)
{
    // 0.5, −0.25 and full-scale negative in each encoding; integers scale by 2^−(bits − 1).
    const std::vector<float> expected { 0.5f, -0.25f, -1.0f };
    const FormatCase cases[] = {
        { "pcm16", 1, 16, pcmBody ({ 16384, -8192, -32768 }, 16) },
        { "pcm24", 1, 24, pcmBody ({ 4194304, -2097152, -8388608 }, 24) },
        { "pcm32", 1, 32, pcmBody ({ 1073741824, -536870912, -2147483648LL }, 32) },
        { "float32", 3, 32, float32Body ({ 0.5f, -0.25f, -1.0f }) },
        { "float64", 3, 64, float64Body ({ 0.5, -0.25, -1.0 }) },
    };
    for (const auto& c : cases)
    {
        SCOPED_TRACE (c.name);
        const auto outcome = loadBytes (monoFile (c.formatTag, c.bits, c.data));
        ASSERT_TRUE (outcome->loaded) << outcome->err;
        EXPECT_TRUE (outcome->processor.isReady());
        EXPECT_FALSE (outcome->processor.isSynthetic());
        EXPECT_EQ (outcome->processor.getSamples(), expected);
        EXPECT_EQ (outcome->processor.getSampleRate(), 48000);
        // Only the tail of the load report is matched, because the report also names the temporary
        // path.
        EXPECT_NE (outcome->out.find (" (3 samples, 1 channels -> mono, 48000 Hz)\n"), std::string::npos) << outcome->out;
    }
}

// The data is interleaved left/right: left holds 16384 and −8192 (0.5 and −0.25), and the right
// values ±30000 must be dropped. The full report line, path included, is checked exactly.
TEST (IrWavReader, KeepsTheFirstChannelOfAStereoFile)
{
    const auto data = pcmBody ({ 16384, -30000, -8192, 30000 }, 16); // left 0.5, −0.25
    const auto bytes = WavBuilder().chunk ("fmt ", formatBody (1, 2, 44100, 16)).chunk ("data", data).bytes();
    TemporaryFolder folder;
    const auto path = folder.write ("stereo.wav", bytes).getFullPathName();

    IRProcessor processor;
    testing::internal::CaptureStdout();
    ASSERT_TRUE (processor.loadWav (path));
    const auto out = testing::internal::GetCapturedStdout();

    EXPECT_EQ (processor.getSamples(), (std::vector<float> { 0.5f, -0.25f }));
    EXPECT_EQ (out, "Loaded IR file: " + path.toStdString() + " (2 samples, 2 channels -> mono, 44100 Hz)\n");
}

// Each case must still decode to 0.5, −0.25. The cases cover a chunk ahead of fmt, a 3-byte chunk
// with and without its pad byte, fmt bodies extended by 2 or 3 bytes, and data placed before fmt.
TEST (IrWavReader, WalksPastOtherChunksOddSizesAndFormatExtensions)
{
    const auto data = pcmBody ({ 16384, -8192 }, 16);
    const Bytes oddBody { 'a', 'b', 'c' };
    const struct
    {
        const char* name;
        Bytes file;
    } cases[] = {
        { "list before fmt", WavBuilder().chunk ("LIST", Bytes (10, 7)).chunk ("fmt ", formatBody (1, 1, 48000, 16)).chunk ("data", data).bytes() },
        { "odd chunk with pad", WavBuilder().chunk ("junk", oddBody).chunk ("fmt ", formatBody (1, 1, 48000, 16)).chunk ("data", data).bytes() },
        { "odd chunk without pad", WavBuilder().chunk ("junk", oddBody, -1, false).chunk ("fmt ", formatBody (1, 1, 48000, 16)).chunk ("data", data).bytes() },
        { "fmt with extension", WavBuilder().chunk ("fmt ", formatBody (1, 1, 48000, 16, 2)).chunk ("data", data).bytes() },
        { "fmt with odd extension", WavBuilder().chunk ("fmt ", formatBody (1, 1, 48000, 16, 3)).chunk ("data", data).bytes() },
        { "data before fmt", WavBuilder().chunk ("data", data).chunk ("fmt ", formatBody (1, 1, 48000, 16)).bytes() },
    };
    for (const auto& c : cases)
    {
        SCOPED_TRACE (c.name);
        const auto outcome = loadBytes (c.file);
        ASSERT_TRUE (outcome->loaded) << outcome->err;
        EXPECT_EQ (outcome->processor.getSamples(), (std::vector<float> { 0.5f, -0.25f }));
    }
}

// When endsWithPath is set, the expected stderr is messageStart followed by the file's path and a
// newline. Otherwise messageStart is the whole expected line.
struct ErrorCase
{
    const char* name;
    Bytes file;
    std::string messageStart; // the path follows where the message names it
    bool endsWithPath;
};

// Each rejected file must produce exactly one stderr line and nothing on stdout, and must leave
// the processor not ready.
TEST (IrWavReader, RefusesFilesItCannotPlayWithOneErrorLine)
{
    const auto data = pcmBody ({ 100, 200 }, 16);
    const auto withFormat = [&] (int tag, int channels, std::uint32_t rate, int bits, const Bytes& body) {
        return WavBuilder().chunk ("fmt ", formatBody (tag, channels, rate, bits)).chunk ("data", body).bytes();
    };
    // Three 12-byte headers that fail the RIFF/WAVE check: a wrong RIFF id, an AIFF FORM header,
    // and a RIFF file of type AVI.
    Bytes notRiff { 'R', 'I', 'F', 'X', 0, 0, 0, 0, 'W', 'A', 'V', 'E' };
    Bytes aiff { 'F', 'O', 'R', 'M', 0, 0, 0, 4, 'A', 'I', 'F', 'F' };
    Bytes notWave { 'R', 'I', 'F', 'F', 4, 0, 0, 0, 'A', 'V', 'I', ' ' };

    // Tag 0xFFFE (extensible) and tag 6 (A-law) count as unsupported formats. Bit-depth and rate
    // errors print the offending value rather than the path. Zero channels and a 14-byte fmt
    // chunk, shorter than PCM's 16, count as an invalid format.
    const ErrorCase cases[] = {
        { "not riff", notRiff, "Invalid WAV file format for IR: ", true },
        { "aiff", aiff, "Invalid WAV file format for IR: ", true },
        { "riff but not wave", notWave, "Invalid WAV file format for IR: ", true },
        { "empty file", Bytes {}, "Invalid WAV file format for IR: ", true },
        { "no data chunk", WavBuilder().chunk ("fmt ", formatBody (1, 1, 48000, 16)).bytes(), "Could not find fmt or data chunk in WAV file: ", true },
        { "no fmt chunk", WavBuilder().chunk ("data", data).bytes(), "Could not find fmt or data chunk in WAV file: ", true },
        { "extensible", withFormat (0xFFFE, 1, 48000, 16, data), "Only PCM and IEEE float WAV files are supported for IR: ", true },
        { "a-law", withFormat (6, 1, 48000, 8, data), "Only PCM and IEEE float WAV files are supported for IR: ", true },
        { "8-bit pcm", withFormat (1, 1, 48000, 8, data), "Unsupported bit depth for IR: 8\n", false },
        { "64-bit pcm", withFormat (1, 1, 48000, 64, data), "Unsupported bit depth for IR: 64\n", false },
        { "16-bit float", withFormat (3, 1, 48000, 16, data), "Unsupported bit depth for IR: 16\n", false },
        { "zero bits", withFormat (1, 1, 48000, 0, data), "Unsupported bit depth for IR: 0\n", false },
        { "zero channels", withFormat (1, 0, 48000, 16, data), "Invalid WAV file format for IR: ", true },
        { "zero rate", withFormat (1, 1, 0, 16, data), "Unsupported sample rate for IR: 0\n", false },
        { "absurd rate", withFormat (1, 1, 4000000000u, 16, data), "Unsupported sample rate for IR: 4000000000\n", false },
        { "no samples", withFormat (1, 1, 48000, 16, Bytes {}), "No samples in IR file: ", true },
        { "short fmt chunk", WavBuilder().chunk ("fmt ", Bytes (14, 1)).chunk ("data", data).bytes(), "Invalid WAV file format for IR: ", true },
        { "nan sample", withFormat (3, 1, 48000, 32, float32Body ({ 0.1f, std::nanf ("") })), "Non-finite samples in IR file: ", true },
        { "infinite sample", withFormat (3, 1, 48000, 64, float64Body ({ std::numeric_limits<double>::infinity() })), "Non-finite samples in IR file: ", true },
    };
    for (const auto& c : cases)
    {
        SCOPED_TRACE (c.name);
        TemporaryFolder folder;
        const auto path = folder.write ("bad.wav", c.file).getFullPathName().toStdString();
        IRProcessor processor;
        testing::internal::CaptureStdout();
        testing::internal::CaptureStderr();
        EXPECT_FALSE (processor.loadWav (path));
        const auto err = testing::internal::GetCapturedStderr();
        EXPECT_EQ (testing::internal::GetCapturedStdout(), "");
        // Compares the whole stderr text, so a second message or a missing newline also fails.
        EXPECT_EQ (err, c.endsWithPath ? c.messageStart + path + "\n" : c.messageStart);
        EXPECT_FALSE (processor.isReady());
    }
}

// A path that does not exist, and a path that is a folder, must both fail with the "could not
// open" message.
TEST (IrWavReader, ReportsAFileThatCannotBeOpened)
{
    TemporaryFolder folder;
    const auto path = folder.file ("missing.wav").getFullPathName().toStdString();
    IRProcessor processor;
    testing::internal::CaptureStderr();
    EXPECT_FALSE (processor.loadWav (path));
    EXPECT_EQ (testing::internal::GetCapturedStderr(), "Could not open IR file: " + path + "\n");

    testing::internal::CaptureStderr();
    // folder.file("") names the temporary folder itself.
    EXPECT_FALSE (processor.loadWav (folder.file ("").getFullPathName())); // a folder
    EXPECT_NE (testing::internal::GetCapturedStderr().find ("Could not open IR file: "), std::string::npos);
}

// The data size says 36 bytes, which at 6 bytes per 24-bit stereo frame is 6 frames. Only 15 bytes
// follow. Left values 4194304, −2097152 and 2097152 give 0.5, −0.25 and 0.25, the right values of
// 1 are dropped, and the three missing frames read as zero.
TEST (IrWavReader, AFileThatEndsEarlyKeepsWhatWasReadAndZerosTheRest)
{
    // Declares 6 frames of 24-bit stereo but holds two whole frames and the left half of a third.
    auto bytes = WavBuilder().chunk ("fmt ", formatBody (1, 2, 48000, 24))
                     .chunk ("data", pcmBody ({ 4194304, 1, -2097152, 1, 2097152 }, 24), 36)
                     .bytes();
    const auto outcome = loadBytes (bytes);
    ASSERT_TRUE (outcome->loaded) << outcome->err;
    EXPECT_EQ (outcome->processor.getSamples(), (std::vector<float> { 0.5f, -0.25f, 0.25f, 0.0f, 0.0f, 0.0f }));
}

// A size of 0xFFFFFFFF bytes at 2 bytes per sample claims 2147483647 whole samples. The cap is one
// second, which at 8000 Hz keeps 8000. Past the four stored samples of 0.5, every kept sample is
// zero.
TEST (IrWavReader, AnOversizedDataChunkIsCutToOneSecondWithoutReadingPastTheFile)
{
    // The size field claims 4 GB of 16-bit mono at 8000 Hz; only 4 samples exist.
    const auto bytes = WavBuilder().chunk ("fmt ", formatBody (1, 1, 8000, 16))
                           .chunk ("data", pcmBody ({ 16384, 16384, 16384, 16384 }, 16), 0xFFFFFFFFLL)
                           .bytes();
    const auto outcome = loadBytes (bytes);
    ASSERT_TRUE (outcome->loaded) << outcome->err;
    ASSERT_EQ (outcome->processor.getSamples().size(), 8000u);
    EXPECT_EQ (outcome->processor.getSamples()[3], 0.5f);
    EXPECT_EQ (outcome->processor.getSamples()[4], 0.0f);
    EXPECT_NE (outcome->out.find ("Truncating IR from 2147483647 to 8000 samples (1000ms) for real-time performance\n"), std::string::npos);
}

// A chunk that claims nearly 4 GB cannot be stepped over, so the fmt and data chunks after it are
// never reached.
TEST (IrWavReader, AnOversizedOtherChunkEndsTheWalk)
{
    const auto bytes = WavBuilder().chunk ("junk", Bytes (4, 1), 0xFFFFFFF0LL)
                           .chunk ("fmt ", formatBody (1, 1, 48000, 16))
                           .chunk ("data", pcmBody ({ 1, 2 }, 16))
                           .bytes();
    const auto outcome = loadBytes (bytes);
    EXPECT_FALSE (outcome->loaded);
    EXPECT_NE (outcome->err.find ("Could not find fmt or data chunk in WAV file: "), std::string::npos);
}

// Every prefix of a valid file, from empty to whole, must either load or report an error. The data
// is 24 bytes of stereo float32, so three frames.
TEST (IrWavReader, SurvivesEveryTruncationOfAValidFile)
{
    const auto whole = WavBuilder().chunk ("LIST", Bytes (5, 3))
                           .chunk ("fmt ", formatBody (3, 2, 48000, 32, 2))
                           .chunk ("data", float32Body ({ 0.25f, 0.5f, -0.5f, 0.75f, 0.125f, 1.0f }))
                           .bytes();
    for (size_t length = 0; length <= whole.size(); ++length)
    {
        SCOPED_TRACE (length);
        const auto outcome = loadBytes (Bytes (whole.begin(), whole.begin() + (long) length));
        if (outcome->loaded)
        {
            // Once the data chunk's header is in, the declared three frames are there, read or zero.
            const auto& samples = outcome->processor.getSamples();
            ASSERT_EQ (samples.size(), 3u);
            // The first left sample is 0.25 when its bytes were present and zero when they were
            // cut off.
            EXPECT_TRUE (samples[0] == 0.25f || samples[0] == 0.0f);
        }
        else
        {
            EXPECT_FALSE (outcome->err.empty());
        }
    }
}

// Fixed seed, so every run sees the same 300 files. A loaded result may never exceed one second of
// samples, and a rejection must always print something.
TEST (IrWavReader, SurvivesGarbage)
{
    std::mt19937 random (1234);
    std::uniform_int_distribution<int> byte (0, 255);
    std::uniform_int_distribution<int> length (0, 300);
    const char* ids[] = { "fmt ", "data", "LIST", "junk" };
    for (int trial = 0; trial < 300; ++trial)
    {
        SCOPED_TRACE (trial);
        // Half of the files look like RIFF/WAVE with plausible chunk ids and random sizes.
        Bytes bytes;
        if (trial % 2 == 0)
        {
            appendText (bytes, "RIFF");
            appendLittleEndian (bytes, (std::uint64_t) byte (random), 4);
            appendText (bytes, "WAVE");
            for (int c = 0; c < 3; ++c)
            {
                appendText (bytes, ids[byte (random) % 4]);
                // A coin flip picks the declared size: either a small size up to 255 or a full
                // 32-bit value from the generator. Chunk bodies are 0 to 39 random bytes.
                appendLittleEndian (bytes, (std::uint64_t) (byte (random) % 2 ? byte (random) : (unsigned) random()), 4);
                for (int i = length (random) % 40; i > 0; --i)
                    bytes.push_back ((std::uint8_t) byte (random));
            }
        }
        // Every file, framed or not, ends with 0 to 300 further random bytes.
        for (int i = length (random); i > 0; --i)
            bytes.push_back ((std::uint8_t) byte (random));

        const auto outcome = loadBytes (bytes);
        if (outcome->loaded)
            EXPECT_LE (outcome->processor.getSamples().size(), (size_t) outcome->processor.getSampleRate());
        else
            EXPECT_FALSE (outcome->err.empty());
    }
}
} // namespace
} // namespace rigforge::test
