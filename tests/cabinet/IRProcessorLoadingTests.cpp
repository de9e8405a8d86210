// What both loading paths do to a response: the one-second limit with its fade-out, the peak
// limit, the console lines, and the copy kept for prepare.

#include <cmath>

#include <gtest/gtest.h>

#include "cabinet/IRProcessor.h"
#include "cabinet/WavFixture.h"

namespace rigforge::test
{
namespace
{
// Builds a WAV image with an IEEE-float format chunk (format code 3), one channel and 32-bit
// samples at the given rate.
Bytes floatFile (const std::vector<float>& samples, std::uint32_t rate)
{
    return WavBuilder().chunk ("fmt ", formatBody (3, 1, rate, 32)).chunk ("data", float32Body (samples)).bytes();
}

struct Loaded
{
    std::string path, out;
};

// Writes the samples to ir.wav and loads them through the file path while standard output is
// captured. Returns the path and the captured text, so tests can compare the console lines
// exactly.
Loaded loadFile (IRProcessor& processor, const TemporaryFolder& folder, const std::vector<float>& samples, std::uint32_t rate)
{
    Loaded loaded;
    loaded.path = folder.write ("ir.wav", floatFile (samples, rate)).getFullPathName().toStdString();
    testing::internal::CaptureStdout();
    EXPECT_TRUE (processor.loadWav (loaded.path));
    loaded.out = testing::internal::GetCapturedStdout();
    return loaded;
}

TEST (IRProcessorLoading, ATwoSecondFileIsCutToOneSecondAndItsEndFadesOut)
{
    std::vector<float> samples (88200, 0.75f);
    TemporaryFolder folder;
    IRProcessor processor;
    const auto loaded = loadFile (processor, folder, samples, 44100);

    const auto& kept = processor.getSamples();
    ASSERT_EQ (kept.size(), 44100u);
    // The sample just before the fade keeps its value. At 44.1 kHz the fade covers the last 2400
    // samples.
    EXPECT_EQ (kept[44100 - 2400 - 1], 0.75f);
    // Every 37th sample of the fade is checked against a linear gain of 1 − j/2400.
    for (int j = 0; j < 2400; j += 37)
        EXPECT_FLOAT_EQ (kept[(size_t) (44100 - 2400 + j)], 0.75f * (1.0f - (float) j / 2400.0f)) << j;
    // The last sample has j = 2399, so it is 0.75/2400, about 0.0003.
    EXPECT_LT (kept.back(), 0.001f);
    EXPECT_EQ (loaded.out, "Truncating IR from 88200 to 44100 samples (1000ms) for real-time performance\n"
                           "Loaded IR file: " + loaded.path + " (88200 samples, 1 channels -> mono, 44100 Hz)\n");
    // The copy kept for prepare is the cut and faded response, not the two-second file.
    EXPECT_EQ (processor.getSourceSamples(), kept);
    EXPECT_EQ (processor.getSourceSampleRate(), 44100);
}

TEST (IRProcessorLoading, FadeLengthIsATenthOfTheRateForLowRatesAndNoneBelowTen)
{
    const struct
    {
        int rate;
        int fade;
    } cases[] = { { 100, 10 }, { 10, 1 }, { 9, 0 } };
    for (const auto& c : cases)
    {
        SCOPED_TRACE (c.rate);
        IRProcessor processor;
        testing::internal::CaptureStdout();
        // Three seconds of input make sure the one-second cut, and with it the fade, applies.
        ASSERT_TRUE (processor.loadSamples (std::vector<float> ((size_t) c.rate * 3, 0.5f), c.rate));
        // This capture only keeps the truncation line off the console; its text is not checked.
        testing::internal::GetCapturedStdout();
        const auto& kept = processor.getSamples();
        ASSERT_EQ ((int) kept.size(), c.rate);
        for (int i = 0; i < c.rate; ++i)
        {
            // j is the position inside the fade. A negative j lies before the fade, where the
            // value stays 0.5; with a fade of 0, every j is negative.
            const int j = i - (c.rate - c.fade);
            const float expected = j < 0 ? 0.5f : 0.5f * (1.0f - (float) j / (float) c.fade);
            EXPECT_FLOAT_EQ (kept[(size_t) i], expected) << i;
        }
    }
}

TEST (IRProcessorLoading, OnlyPeaksAboveOneAreScaledDown)
{
    TemporaryFolder folder;
    {
        IRProcessor quiet;
        const auto loaded = loadFile (quiet, folder, { 0.3f, -0.1f }, 48000);
        // Peaks at or below 1 pass unchanged, and no normalisation line is printed.
        EXPECT_EQ (quiet.getSamples(), (std::vector<float> { 0.3f, -0.1f }));
        EXPECT_EQ (loaded.out.find ("normalized"), std::string::npos);
    }
    {
        IRProcessor loud;
        const auto loaded = loadFile (loud, folder, { 1.0f, -2.0f, 0.5f }, 48000);
        // A peak magnitude of 2 scales every sample by 1/2, and the console reports the factor
        // 0.5.
        EXPECT_EQ (loud.getSamples(), (std::vector<float> { 0.5f, -1.0f, 0.25f }));
        EXPECT_EQ (loaded.out, "IR normalized by factor: 0.5\n"
                               "Loaded IR file: " + loaded.path + " (3 samples, 1 channels -> mono, 48000 Hz)\n");
    }
}

TEST (IRProcessorLoading, SamplesAreTakenOverAsTheSyntheticResponseQuietly)
{
    IRProcessor processor;
    testing::internal::CaptureStdout();
    ASSERT_TRUE (processor.loadSamples ({ 2.0f, 1.0f }, 48000));
    // This path prints only its own line, naming the sample count and rate.
    EXPECT_EQ (testing::internal::GetCapturedStdout(), "Loaded synthetic IR (2 samples, 48000 Hz)\n");
    EXPECT_TRUE (processor.isReady());
    EXPECT_TRUE (processor.isSynthetic());
    EXPECT_EQ (processor.getSamples(), (std::vector<float> { 1.0f, 0.5f })); // peak-limited, no console line
}

TEST (IRProcessorLoading, RefusesEmptySamplesBadRatesAndNonFiniteValues)
{
    const struct
    {
        const char* name;
        std::vector<float> samples;
        int rate;
    } cases[] = {
        { "empty", {}, 48000 },
        { "zero rate", { 0.5f }, 0 },
        { "negative rate", { 0.5f }, -48000 },
        { "nan", { 0.5f, std::nanf ("") }, 48000 },
    };
    for (const auto& c : cases)
    {
        SCOPED_TRACE (c.name);
        IRProcessor processor;
        testing::internal::CaptureStderr();
        EXPECT_FALSE (processor.loadSamples (c.samples, c.rate));
        // Each refusal must write something to standard error and leave the processor not ready.
        EXPECT_NE (testing::internal::GetCapturedStderr(), "");
        EXPECT_FALSE (processor.isReady());
    }
}
} // namespace
} // namespace rigforge::test
