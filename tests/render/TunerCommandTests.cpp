// `rigforge-render tuner` as a player runs it: a recorded string in, one line per analysis out,
// and exit code 2 for usage and file errors.

#include <gtest/gtest.h>

#include "support/Signals.h"
#include "support/WavFixtures.h"

namespace rigforge::test
{
namespace
{
struct ToolRun
{
    int exitCode = -1;
    juce::StringArray lines;
};

ToolRun runTool (const juce::StringArray& arguments)
{
    juce::StringArray command { RIGFORGE_RENDER_PATH };
    command.addArray (arguments);
    juce::ChildProcess process;
    ToolRun run;
    if (! process.start (command, juce::ChildProcess::wantStdOut))
        return run;
    const auto output = process.readAllProcessOutput();
    process.waitForProcessToFinish (60000);
    run.exitCode = (int) process.getExitCode();
    run.lines.addLines (output);
    run.lines.removeEmptyStrings();
    return run;
}

struct Line
{
    double seconds = 0.0;
    juce::String name, midi, cents;
    double confidence = 0.0;
};

std::vector<Line> analysisLines (const ToolRun& run)
{
    std::vector<Line> lines;
    for (const auto& text : run.lines)
    {
        if (text.startsWith ("#"))
            continue;
        juce::StringArray fields;
        fields.addTokens (text, " ", "");
        if (fields.size() != 5)
        {
            ADD_FAILURE() << "unexpected line: " << text;
            continue;
        }
        lines.push_back ({ fields[0].getDoubleValue(), fields[1], fields[2], fields[3], fields[4].getDoubleValue() });
    }
    return lines;
}

class TunerCommandTest : public testing::Test
{
protected:
    juce::TemporaryFile wavFile { ".wav" };
};

TEST_F (TunerCommandTest, PrintsTheNoteOfARecordedString)
{
    const double rate = 44100.0;
    ASSERT_TRUE (writeMonoWav (wavFile.getFile(), pluckedString (246.94, rate, (int) (1.5 * rate), 4, 20), rate));

    const auto run = runTool ({ "tuner", "--in", wavFile.getFile().getFullPathName(), "--block", "256" });
    ASSERT_EQ (run.exitCode, 0);
    const auto lines = analysisLines (run);
    ASSERT_GT (lines.size(), 30u); // about 24 per second
    // The first analysis waits for a full ring of 4096 samples, then for the next hop of 1837.
    EXPECT_GE (lines.front().seconds, 4096.0 / rate);
    EXPECT_LE (lines.front().seconds, (4096.0 + 1837.0 + 256.0) / rate);
    for (const auto& line : lines)
    {
        ASSERT_EQ (line.name, "B3") << line.seconds;
        ASSERT_EQ (line.midi, "59");
        if (line.seconds > 0.5)
        {
            EXPECT_NEAR (line.cents.getDoubleValue(), 0.0, 3.0) << line.seconds;
        }
    }
    EXPECT_GT (lines.back().confidence, 0.9);
}

TEST_F (TunerCommandTest, AnAnalysisDueInTheLastBlocksIsPrintedWhateverTheBlockSize)
{
    // At 44.1 kHz an analysis is due every 1837 samples once the ring holds 4096: of the 36 hops
    // in 66304 samples the first two come too early, so 34 analyses, the last due at sample
    // 66132. In blocks shorter than 256 an analysis ends three blocks after it is due, so with
    // blocks of 64 or 100 the last one is due within the file's last three blocks.
    const double rate = 44100.0;
    ASSERT_TRUE (writeMonoWav (wavFile.getFile(), pluckedString (246.94, rate, 66304, 4, 20), rate));
    for (const char* block : { "32", "64", "100", "256" })
    {
        const auto run = runTool ({ "tuner", "--in", wavFile.getFile().getFullPathName(), "--block", block });
        ASSERT_EQ (run.exitCode, 0) << block;
        const auto lines = analysisLines (run);
        ASSERT_EQ (lines.size(), 34u) << "blocks of " << block;
        EXPECT_GE (lines.back().seconds, 66132.0 / rate) << block;
        EXPECT_LE (lines.back().seconds, 66304.0 / rate) << block;
        EXPECT_EQ (lines.back().name, "B3") << block;
    }
}

TEST_F (TunerCommandTest, SilenceShowsNoNote)
{
    ASSERT_TRUE (writeMonoWav (wavFile.getFile(), std::vector<float> (48000, 0.0f), 48000.0));
    const auto run = runTool ({ "tuner", "--in", wavFile.getFile().getFullPathName() });
    ASSERT_EQ (run.exitCode, 0);
    const auto lines = analysisLines (run);
    ASSERT_GT (lines.size(), 10u);
    for (const auto& line : lines)
    {
        EXPECT_EQ (line.name, "-");
        EXPECT_EQ (line.midi, "-");
        EXPECT_EQ (line.cents, "-");
    }
}

TEST_F (TunerCommandTest, UsageAndFileErrorsExitWith2)
{
    wavFile.getFile().replaceWithText ("not a wave file");
    const juce::StringArray cases[] = {
        { "tuner" },
        { "tuner", "--in" },
        { "tuner", "--in", wavFile.getFile().getFullPathName(), "--block", "0" },
        { "tuner", "--in", wavFile.getFile().getFullPathName(), "--bogus" },
        { "tuner", "--in", wavFile.getFile().getFullPathName() },
        { "tuner", "--in", wavFile.getFile().getSiblingFile ("missing-take.wav").getFullPathName() },
    };
    for (const auto& arguments : cases)
        EXPECT_EQ (runTool (arguments).exitCode, 2) << arguments.joinIntoString (" ");
}
} // namespace
} // namespace rigforge::test
