/*
 * Runs the render tool's model command as a child process on WAV files written into a per-test
 * folder. tanhModel builds a one-block ConvNet document whose output the first test recomputes per
 * sample, once with the standard tanh and once with the approximation --fast-tanh selects. The
 * second test checks that load and usage failures exit with 2 and print the engine's message.
 */
#include <cmath>

#include <gtest/gtest.h>

#include "nam/ModelTestSupport.h"
#include "nam/activations/FastTanh.h"
#include "support/RenderToolRun.h"
#include "support/WavFixtures.h"

using namespace rigforge;
using namespace rigforge::test;

namespace
{
/** The tool's output: mono 32-bit float. */
std::vector<float> readOutputWav (const juce::File& file, double& rate)
{
    // On a failed read this returns an empty vector and leaves rate unset, so the caller's size
    // assertions fail.
    const auto wav = readWavFile (file);
    if (! wav.wasRead())
        return {};
    rate = wav.sampleRate;
    EXPECT_EQ (wav.numChannels, 1);
    EXPECT_EQ (wav.bitsPerSample, 32u);
    return firstChannelOf (wav);
}

/** A ConvNet of one block whose output is tanh (x[t] - 0.5 · x[t-1]) · 2 + 0.1. */
std::string tanhModel()
{
    const nlohmann::json config = { { "channels", 1 }, { "dilations", { 1 } }, { "batchnorm", false }, { "activation", "Tanh" } };
    return modelDocument ("ConvNet", config, { -0.5f, 1.0f, 0.0f, 2.0f, 0.1f }).dump();
}

class ModelCommand : public testing::Test
{
protected:
    // Declared before folder, which takes its unique path from this member during initialisation.
    juce::TemporaryFile folderFile;
    juce::File folder = folderFile.getFile();
    void SetUp() override { folder.createDirectory(); }
    void TearDown() override { folder.deleteRecursively(); }
};

TEST_F (ModelCommand, RunsTheBareModelAtTheFilesRate)
{
    TemporaryModelFile model (tanhModel());
    const auto in = folder.getChildFile ("in.wav"), out = folder.getChildFile ("out.wav"), fast = folder.getChildFile ("fast.wav");
    std::vector<float> signal (1000);
    for (size_t i = 0; i < signal.size(); ++i)
        signal[i] = 0.8f * (float) std::sin (0.05 * (double) i);
    // 44.1 kHz, so the rate check below shows the tool keeps the file's rate.
    writeMonoWav (in, signal, 44100.0);

    // 37 does not divide 1000, so the one-sample history must survive uneven blocks and a short
    // last block for every sample to match.
    const auto run = runRenderTool ({ "model", model.path.string(), "--in", in.getFullPathName(), "--out", out.getFullPathName(), "--block", "37" });
    ASSERT_EQ (run.exitCode, 0) << run.output;
    const auto runFast = runRenderTool ({ "model", model.path.string(), "--in", in.getFullPathName(), "--out", fast.getFullPathName(), "--fast-tanh" });
    ASSERT_EQ (runFast.exitCode, 0) << runFast.output;

    double rate = 0.0, fastRate = 0.0;
    const auto output = readOutputWav (out, rate);
    const auto fastOutput = readOutputWav (fast, fastRate);
    EXPECT_EQ (rate, 44100.0);
    ASSERT_EQ (output.size(), signal.size());
    ASSERT_EQ (fastOutput.size(), signal.size());
    for (size_t t = 0; t < signal.size(); ++t)
    {
        // Before the start the previous sample counts as 0: at t = 0, x = 0 and the expected
        // output is 2·tanh(0) + 0.1 = 0.1.
        const float x = signal[t] - 0.5f * (t > 0 ? signal[t - 1] : 0.0f);
        EXPECT_NEAR (output[t], 2.0f * std::tanh (x) + 0.1f, 1e-5f) << t;
        EXPECT_NEAR (fastOutput[t], 2.0f * nam::activations::fastTanh (x) + 0.1f, 1e-5f) << t;
    }
}

TEST_F (ModelCommand, LoadErrorsPrintTheEnginesMessageAndExitWithTwo)
{
    const auto in = folder.getChildFile ("in.wav");
    writeMonoWav (in, std::vector<float> (10, 0.0f), 48000.0);
    TemporaryModelFile badVersion (modelDocument ("ConvNet", nlohmann::json::object(), {}, "0.4.0").dump());

    // A path that does not exist, so the tool fails before it would write the relative x.wav.
    const auto missing = runRenderTool ({ "model", folder.getChildFile ("none.nam").getFullPathName(), "--in", in.getFullPathName(), "--out", "x.wav" });
    EXPECT_EQ (missing.exitCode, 2);
    EXPECT_NE (missing.output.find ("Config file doesn't exist!"), std::string::npos) << missing.output;

    const auto old = runRenderTool ({ "model", badVersion.path.string(), "--in", in.getFullPathName(), "--out", folder.getChildFile ("o.wav").getFullPathName() });
    EXPECT_EQ (old.exitCode, 2);
    EXPECT_NE (old.output.find ("Model config is an unsupported version 0.4.0."), std::string::npos) << old.output;

    // No model path and no --out: a usage error, with the same exit code as the load errors.
    const auto usage = runRenderTool ({ "model", "--in", in.getFullPathName() });
    EXPECT_EQ (usage.exitCode, 2);
}
} // namespace
