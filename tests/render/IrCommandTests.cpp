// rigforge-render's "ir" command: the cabinet stage alone over a WAV file, and its errors.

#include <gtest/gtest.h>

#include "cabinet/SyntheticCabIr.h"
#include "cabinet/WavFixture.h"
#include "support/Signals.h"
#include "support/RenderToolRun.h"
#include "support/WavFixtures.h"

namespace rigforge::test
{
namespace
{
// Writes samples as a mono 32-bit IEEE float WAV (format code 3) at the given rate.
juce::File writeFloatWav (const TemporaryFolder& folder, const juce::String& name, const std::vector<float>& samples, std::uint32_t rate)
{
    return folder.write (name, WavBuilder().chunk ("fmt ", formatBody (3, 1, rate, 32)).chunk ("data", float32Body (samples)).bytes());
}

// The reference output is a direct causal convolution, truncated to the input's length. The result
// is the largest absolute difference from output, which must hold at least input.size() samples.
double maximumErrorAgainstConvolution (const std::vector<float>& output, const std::vector<float>& input, const std::vector<float>& response)
{
    double error = 0.0;
    for (size_t i = 0; i < input.size(); ++i)
    {
        double expected = 0.0;
        // The condition j <= i drops response taps that would reach before the input starts. With
        // 9000 and 3000 samples, the loops run about 27 million multiply-adds.
        for (size_t j = 0; j < response.size() && j <= i; ++j)
            expected += (double) response[j] * input[i - j];
        error = std::max (error, std::abs (output[i] - expected));
    }
    return error;
}

TEST (IrCommand, ConvolvesTheInputWithTheResponseFile)
{
    TemporaryFolder folder;
    const auto response = whiteNoise (3000, 1u, 0.5f);
    const auto input = whiteNoise (9000, 2u, 0.5f);
    const auto responseFile = writeFloatWav (folder, "cab.wav", response, 44100);
    const auto inputFile = writeFloatWav (folder, "di.wav", input, 44100);
    const auto outputFile = folder.file ("out.wav");

    // A block of 100 samples is far shorter than the 3000-sample response, so the response's tail
    // must carry correctly across many blocks.
    const auto run = runRenderTool ({ "ir", responseFile.getFullPathName(), "--in", inputFile.getFullPathName(), "--out",
                                  outputFile.getFullPathName(), "--block", "100" });
    ASSERT_EQ (run.exitCode, 0) << run.output;

    double rate = 0.0;
    const auto output = readMonoWav (outputFile, rate);
    EXPECT_EQ (rate, 44100.0);
    ASSERT_EQ (output.size(), input.size());
    EXPECT_LT (maximumErrorAgainstConvolution (output, input, response), 1e-4);
}

TEST (IrCommand, PlaysTheSyntheticCabinet)
{
    TemporaryFolder folder;
    const auto input = whiteNoise (4000, 3u, 0.5f);
    const auto inputFile = writeFloatWav (folder, "di.wav", input, 48000);
    const auto outputFile = folder.file ("out.wav");

    const auto run = runRenderTool ({ "ir", "--synthetic", "--in", inputFile.getFullPathName(), "--out", outputFile.getFullPathName() });
    ASSERT_EQ (run.exitCode, 0) << run.output;

    double rate = 0.0;
    const auto output = readMonoWav (outputFile, rate);
    ASSERT_EQ (output.size(), input.size());
    // The synthetic cabinet must match a convolution with computeSyntheticCabResponse() at the
    // input's 48 kHz rate.
    EXPECT_LT (maximumErrorAgainstConvolution (output, input, computeSyntheticCabResponse()), 1e-4);
}

TEST (IrCommand, LoadAndUsageErrorsExitWithCodeTwo)
{
    TemporaryFolder folder;
    const auto inputFile = writeFloatWav (folder, "di.wav", { 0.1f, 0.2f }, 48000);
    // The bytes "nope" are not a WAV file. The error must name the file's full path, and no output
    // file may be written.
    const auto badResponse = folder.write ("bad.wav", Bytes { 'n', 'o', 'p', 'e' });
    const auto out = folder.file ("out.wav").getFullPathName();

    const auto bad = runRenderTool ({ "ir", badResponse.getFullPathName(), "--in", inputFile.getFullPathName(), "--out", out });
    EXPECT_EQ (bad.exitCode, 2);
    EXPECT_NE (bad.output.find ("Invalid WAV file format for IR: " + badResponse.getFullPathName().toStdString()), std::string::npos)
        << bad.output;
    EXPECT_FALSE (folder.file ("out.wav").exists());

    // Each call lacks something: an IR file or --synthetic, then an input file, then a valid block
    // size (0).
    EXPECT_EQ (runRenderTool ({ "ir", "--in", inputFile.getFullPathName(), "--out", out }).exitCode, 2);
    EXPECT_EQ (runRenderTool ({ "ir", "--synthetic", "--out", out }).exitCode, 2);
    EXPECT_EQ (runRenderTool ({ "ir", "--synthetic", "--in", inputFile.getFullPathName(), "--out", out, "--block", "0" }).exitCode, 2);
}
} // namespace
} // namespace rigforge::test
