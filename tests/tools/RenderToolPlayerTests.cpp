// rigforge-render as a player re-amps with it: tails that ring out, a progress bar only on a
// terminal, a summary line, and --quiet. The real binary over real WAV files.

#include <gtest/gtest.h>

#include "support/RenderToolRun.h"
#include "support/Signals.h"
#include "support/TemporaryFolder.h"
#include "support/WavFixtures.h"

namespace
{
using namespace rigforge;
using namespace rigforge::test;

constexpr double kRate = 48000.0;
const float kQuiet = std::pow (10.0f, -90.0f / 20.0f);

class RenderPlayer : public ::testing::Test
{
protected:
    TemporaryFolder folder;

    juce::File input (const juce::String& name, const std::vector<float>& samples) const
    {
        const auto file = folder.file (name);
        writeMonoWav (file, samples, kRate);
        return file;
    }

    /** A pluck through the delay and the spring reverb, without a model (quick to render). */
    ToolRun render (const juce::File& in, const juce::String& outName, const juce::StringArray& extra) const
    {
        juce::StringArray args { "--in", in.getFullPathName(), "--out", folder.file (outName).getFullPathName(), "--set", "aqua_on=1",
                                 "--set", "vidov_reverb_mode=2" };
        args.addArray (extra);
        return runRenderTool (args);
    }

    juce::AudioBuffer<float> read (const juce::String& name) const { return std::move (readWavFile (folder.file (name)).samples); }
};

float largestDifference (const juce::AudioBuffer<float>& a, const juce::AudioBuffer<float>& b, int length)
{
    float largest = 0.0f;
    for (int channel = 0; channel < 2; ++channel)
        for (int i = 0; i < length; ++i)
            largest = std::max (largest, std::abs (a.getSample (channel, i) - b.getSample (channel, i)));
    return largest;
}

float peakOf (const juce::AudioBuffer<float>& buffer, int start, int length)
{
    return std::max (buffer.getMagnitude (0, start, length), buffer.getMagnitude (1, start, length));
}

TEST_F (RenderPlayer, ATailLetsDelayAndReverbRingOut)
{
    const int length = 12000;
    const auto in = input ("pluck.wav", pluckedString (196.0, kRate, length));

    ASSERT_EQ (render (in, "none.wav", {}).exitCode, 0);
    const auto none = read ("none.wav");
    EXPECT_EQ (none.getNumSamples(), length); // no tail unless asked

    const auto fixed = render (in, "fixed.wav", { "--tail", "0.5" });
    ASSERT_EQ (fixed.exitCode, 0) << fixed.output;
    const auto withTail = read ("fixed.wav");
    ASSERT_EQ (withTail.getNumSamples(), length + 24000);
    EXPECT_EQ (largestDifference (withTail, none, length), 0.0f); // the input's part is unchanged
    EXPECT_GT (peakOf (withTail, length + 12000, 12000), 1.0e-3f); // still ringing half a second on

    // auto: on until the output has stayed below -90 dBFS for 100 ms, as long at any block size.
    const auto quietRun = (int) (0.1 * kRate);
    juce::AudioBuffer<float> reference;
    for (const auto* block : { "64", "4096", "1000" })
    {
        SCOPED_TRACE (block);
        const auto result = render (in, "auto.wav", { "--tail", "auto", "--block", block });
        ASSERT_EQ (result.exitCode, 0) << result.output;
        const auto rung = read ("auto.wav");
        const auto total = rung.getNumSamples();
        ASSERT_GT (total, length + 24000);
        ASSERT_LT (total, length + (int) (30 * kRate));
        EXPECT_LT (peakOf (rung, total - quietRun, quietRun), kQuiet);
        EXPECT_GE (peakOf (rung, total - quietRun - 1, 1), kQuiet); // the quiet run began there
        if (reference.getNumSamples() == 0)
            reference = rung;
        ASSERT_EQ (total, reference.getNumSamples());
        // Once the input has gone silent, the rig's last bits already differ between block sizes
        // (about 1e-8 of full scale, far below the -90 dBFS the tail listens for).
        EXPECT_LT (largestDifference (rung, reference, total), 1.0e-5f);
    }
}

TEST_F (RenderPlayer, ATailIsSecondsUpToThirtyOrAuto)
{
    const auto in = input ("pluck.wav", pluckedString (196.0, kRate, 4800));
    for (const auto* value : { "31", "-1", "x", "1e3", "auto2", "." })
    {
        const auto result = render (in, "out.wav", { "--tail", value });
        EXPECT_EQ (result.exitCode, 2) << value;
        EXPECT_NE (result.output.find ("--tail takes seconds from 0 to 30, or auto"), std::string::npos) << value << ": " << result.output;
    }
}

TEST_F (RenderPlayer, EndsWithASummaryAndShowsNoProgressBarOffATerminal)
{
    const auto in = input ("pluck.wav", pluckedString (196.0, kRate, 24000));
    auto result = render (in, "out.wav", { "--tail", "0.25" });
    ASSERT_EQ (result.exitCode, 0) << result.output;
    EXPECT_NE (result.output.find ("Rendered 0.75 s (tail 0.25 s) at 48000 Hz: peak -"), std::string::npos) << result.output;
    EXPECT_NE (result.output.find ("limiter: below its threshold (-"), std::string::npos) << result.output;
    EXPECT_EQ (result.output.find ("clipped"), std::string::npos) << result.output;
    EXPECT_EQ (result.output.find ('\r'), std::string::npos) << "no progress bar into a pipe";

    // Driven 30 dB into the output, the rig needs the limiter.
    result = render (in, "loud.wav", { "--set", "output=12", "--set", "input=18" });
    ASSERT_EQ (result.exitCode, 0) << result.output;
    EXPECT_NE (result.output.find ("limiter: held peaks of +"), std::string::npos) << result.output;
    EXPECT_LE (peakOf (read ("loud.wav"), 0, 24000), 1.0f);
}

TEST_F (RenderPlayer, ShowsAProgressBarOnATerminal)
{
    const juce::File script ("/usr/bin/script");
    if (! script.existsAsFile())
        GTEST_SKIP() << "needs script(1) for a terminal";
    // Six seconds of audio: longer than the few seconds from which the bar shows.
    const auto in = input ("long.wav", sine (110.0, kRate, (int) (6 * kRate), 0.2f));
    const auto command = juce::String (RIGFORGE_RENDER_PATH).quoted ('\'') + " --in " + in.getFullPathName().quoted ('\'') + " --out "
                         + folder.file ("long-out.wav").getFullPathName().quoted ('\'') + " --set vidov_reverb_on=0";
    juce::ChildProcess terminal;
    ASSERT_TRUE (terminal.start (juce::StringArray { script.getFullPathName(), "-qec", command, "/dev/null" }));
    const auto output = terminal.readAllProcessOutput().toStdString();
    terminal.waitForProcessToFinish (120000);
    EXPECT_EQ (terminal.getExitCode(), 0u) << output;
    EXPECT_NE (output.find ("\r"), std::string::npos) << output;
    EXPECT_NE (output.find ("] 100%"), std::string::npos) << output;
    EXPECT_NE (output.find ("x real time"), std::string::npos) << output;
    EXPECT_NE (output.find ("Rendered 6.00 s at 48000 Hz"), std::string::npos) << output;
}

TEST_F (RenderPlayer, QuietPrintsOnlyErrors)
{
    const auto in = input ("pluck.wav", pluckedString (196.0, kRate, 4800));
    const auto played = render (in, "out.wav", { "--quiet", "--default-model", "--synthetic-cab" });
    EXPECT_EQ (played.exitCode, 0);
    EXPECT_EQ (played.output, "");
    EXPECT_EQ (read ("out.wav").getNumSamples(), 4800);

    const auto failed = render (in, "out.wav", { "--quiet", "--model", folder.file ("missing.nam").getFullPathName() });
    EXPECT_EQ (failed.exitCode, 2);
    EXPECT_NE (failed.output.find ("Model load failed: file not found"), std::string::npos) << failed.output;

    const auto library = runRenderTool ({ "library", "download", "file:models/None.nam", "--quiet", "--library",
                                          folder.file ("lib").getFullPathName() });
    EXPECT_EQ (library.exitCode, 2);
    EXPECT_EQ (library.output, "Tone3000 download failed: Featured model file is missing: file:models/None.nam\n");
}
} // namespace
