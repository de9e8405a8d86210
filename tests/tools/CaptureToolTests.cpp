// rigforge-capture as players run it: `signal` writes the capture signal as a mono 24-bit WAV at
// the rate asked for, and bad options end with exit code 2, a message and no file.

#include <gtest/gtest.h>

#include "platform/WavFiles.h"
#include "support/RenderToolRun.h"
#include "support/TemporaryFolder.h"
#include "training/CaptureSignal.h"

using namespace rigforge;
using namespace rigforge::test;

namespace
{
TEST (CaptureTool, SignalWritesTheCaptureSignalAsMono24BitWav)
{
    TemporaryFolder folder;
    for (const double rate : { 48000.0, 44100.0 })
    {
        const auto file = folder.file ("capture-" + juce::String ((int) rate) + ".wav");
        juce::StringArray arguments { "signal", "--out", file.getFullPathName() };
        if (rate != 48000.0) // the default
            arguments.addArray ({ "--rate", juce::String ((int) rate) });
        const auto run = runCaptureTool (arguments);
        ASSERT_EQ (run.exitCode, 0) << run.output;
        EXPECT_NE (run.output.find ("validation-b"), std::string::npos) << run.output;

        const auto wav = readWavFile (file);
        ASSERT_TRUE (wav.wasRead());
        EXPECT_EQ (wav.numChannels, 1);
        EXPECT_EQ (wav.bitsPerSample, 24u);
        EXPECT_EQ (wav.sampleRate, rate);
        const auto signal = training::makeCaptureSignal (rate);
        ASSERT_EQ ((std::size_t) wav.samples.getNumSamples(), signal.samples.size());
        float worst = 0.0f;
        for (int n = 0; n < wav.samples.getNumSamples(); ++n)
            worst = std::max (worst, std::abs (wav.samples.getSample (0, n) - signal.samples[(std::size_t) n]));
        EXPECT_LE (worst, 1.0f / 8388608.0f); // one step of 24 bits
    }
}

TEST (CaptureTool, BadOptionsEndWithExitCodeTwoAndAMessage)
{
    TemporaryFolder folder;
    const auto out = folder.file ("out.wav").getFullPathName();
    const auto blocker = folder.write ("blocker", "a file where a folder would be");
    struct Case
    {
        juce::StringArray arguments;
        const char* message;
    };
    const Case cases[] = {
        { { "signal" }, "--out is required" },
        { { "signal", "--out", out, "--rate", "96000" }, "--rate takes 44100 or 48000" },
        { { "signal", "--out", out, "--rate", "48000.5" }, "--rate takes 44100 or 48000" },
        { { "signal", "--out", out, "--rate" }, "--rate needs a value" },
        { { "signal", "--out", out, "--loud" }, "unknown option \"--loud\"" },
        { { "signal", "--out", blocker.getChildFile ("out.wav").getFullPathName() }, "cannot write" },
        { { "reamp" }, "unknown command \"reamp\"" },
        { {}, "rigforge-capture signal --out" }, // no command: the help, and code 2
    };
    for (const auto& c : cases)
    {
        const auto run = runCaptureTool (c.arguments);
        EXPECT_EQ (run.exitCode, 2) << c.arguments.joinIntoString (" ") << "\n" << run.output;
        EXPECT_NE (run.output.find (c.message), std::string::npos) << c.arguments.joinIntoString (" ") << "\n" << run.output;
        EXPECT_FALSE (folder.file ("out.wav").exists()) << c.arguments.joinIntoString (" ");
    }
    EXPECT_EQ (runCaptureTool ({ "--help" }).exitCode, 0);
    EXPECT_NE (runCaptureTool ({ "--version" }).output.find ("rigforge-capture "), std::string::npos);
}
} // namespace
