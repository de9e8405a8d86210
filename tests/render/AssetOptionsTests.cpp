// rigforge-render with models and cabinets: files load through the real load threads, each status
// is printed, and a failed load ends the tool with exit code 2.

#include <gtest/gtest.h>

#include "content/assets/AssetTestSupport.h"
#include "content/assets/DefaultModel.h"
#include "engine/ModelStageHarness.h"
#include "support/RenderToolRun.h"
#include "support/WavFixtures.h"

namespace
{
using namespace rigforge;
using namespace rigforge::test;

// Every test renders a one-second 1 kHz sine at amplitude 0.25 from guitar.wav. Levels are
// compared as ratios against a reference render.
class RenderAssets : public ::testing::Test
{
protected:
    TemporaryFolder folder;
    static constexpr double kRate = 44100.0;
    juce::File input;

    void SetUp() override
    {
        // 44100 samples at 44100 Hz make exactly one second.
        input = writeFloatWav (folder.file ("guitar.wav"), sine (1000.0, kRate, (int) kRate, 0.25f), (int) kRate);
    }

    juce::StringArray renderArgs (const juce::String& outName, const juce::StringArray& extra) const
    {
        // Every render passes the same two --set values, so compared runs differ only in the extra
        // arguments.
        juce::StringArray args { "--in", input.getFullPathName(), "--out", folder.file (outName).getFullPathName(),
                                 "--set", "vidov_trem_on=0", "--set", "vidov_reverb_on=0" };
        args.addArray (extra);
        return args;
    }

    double levelOf (const juce::String& outName) const
    {
        // This measures the 1 kHz amplitude between sample positions 22050 and 44100, the second
        // half of the render.
        return amplitudeAt (readFirstChannel (folder.file (outName)), 1000.0, kRate, 22050, 44100);
    }
};

TEST_F (RenderAssets, PlaysAModelAndACabinetModelLoadedLikeTheApplicationDoes)
{
    // Each model halves the signal; the amplifier says it includes its cabinet, so none is added.
    const auto amp = writeModel (folder.file ("amp.nam"), linearModelDocument (0.0f, 0.5f, 1, 48000.0, "full_rig"));
    const auto cab = writeModel (folder.file ("cab.nam"), linearModelDocument (0.0f, 0.5f));

    // The reference run sets --cab-mode nam but loads no model files.
    const auto bare = runRenderTool (renderArgs ("bare.wav", { "--cab-mode", "nam" }));
    ASSERT_EQ (bare.exitCode, 0) << bare.output;
    // Model auto level is switched off, so it cannot rescale the result; the printed auto-level
    // line then ends in +0.0 dB.
    const auto played = runRenderTool (renderArgs ("played.wav", { "--model", amp.getFullPathName(), "--cab-model", cab.getFullPathName(),
                                                             "--set", "modelAutoLevelEnabled=0" }));
    ASSERT_EQ (played.exitCode, 0) << played.output;

    EXPECT_NE (played.output.find ("Model loaded: amp.nam\n"), std::string::npos) << played.output;
    EXPECT_NE (played.output.find ("Auto level: source none | meta n/a | meas n/a | final +0.0 dB\n"), std::string::npos) << played.output;
    EXPECT_NE (played.output.find ("Cab NAM loaded: cab.nam\n"), std::string::npos) << played.output;
    EXPECT_NEAR (levelOf ("played.wav") / levelOf ("bare.wav"), 0.25, 0.002);
}

TEST_F (RenderAssets, AnImpulseResponseIsTheCabinet)
{
    // Against a one-tap response of 1, so that the voicing filters of cabinet type IR cancel out.
    const auto unit = writeFloatWav (folder.file ("unit.wav"), { 1.0f }, 44100);
    // The reference uses a one-tap response of 1.0 and the tested cabinet a one-tap response of
    // 0.5. With cab_trim at -6 dB the expected ratio is 0.5 × 10^(-6/20) ≈ 0.5 × 0.501 ≈ 0.251.
    const auto half = writeFloatWav (folder.file ("cab.wav"), { 0.5f }, 44100);
    const auto bare = runRenderTool (renderArgs ("bare.wav", { "--ir", unit.getFullPathName() }));
    ASSERT_EQ (bare.exitCode, 0) << bare.output;
    const auto played = runRenderTool (renderArgs ("ir.wav", { "--ir", half.getFullPathName(), "--set", "cab_trim=-6" }));
    ASSERT_EQ (played.exitCode, 0) << played.output;
    EXPECT_NE (played.output.find ("IR loaded: cab.wav\n"), std::string::npos) << played.output;
    EXPECT_NEAR (levelOf ("ir.wav") / levelOf ("bare.wav"), 0.5 * std::pow (10.0, -6.0 / 20.0), 0.002);
}

TEST_F (RenderAssets, AFailedLoadEndsTheToolWithItsStatus)
{
    // Each case pairs its arguments with a piece of text the output must contain. The cases cover
    // failed loads and argument conflicts alike, and every one must exit with code 2.
    const struct
    {
        juce::StringArray args;
        const char* expected;
    } cases[] = {
        { { "--model", folder.file ("missing.nam").getFullPathName() }, "Model load failed: file not found" },
        { { "--ir", folder.file ("missing.wav").getFullPathName() }, "IR load failed: file not found" },
        { { "--cab-model", folder.write ("broken.nam", "{").getFullPathName() }, "Cab NAM load failed: [json.exception.parse_error" },
        { { "--cab-mode", "stack" }, "--cab-mode takes none, ir or nam" },
        { { "--ir", input.getFullPathName(), "--synthetic-cab" }, "--ir and --synthetic-cab exclude each other" },
    };
    for (const auto& c : cases)
    {
        const auto run = runRenderTool (renderArgs ("out.wav", c.args));
        EXPECT_EQ (run.exitCode, 2) << c.expected;
        EXPECT_NE (run.output.find (c.expected), std::string::npos) << run.output;
    }
}

/** The lines of a text, without the empty last one. */
std::vector<std::string> linesOf (const std::string& text)
{
    // Every empty line is dropped, not only the trailing one.
    std::vector<std::string> lines;
    for (const auto& line : juce::StringArray::fromLines (juce::String (text)))
        if (line.isNotEmpty())
            lines.push_back (line.toStdString());
    return lines;
}

TEST_F (RenderAssets, EachLoadPrintsOneStatusLineOnStandardErrorAndTheAutoLevelThatPlays)
{
    if (! getDefaultModelFile().existsAsFile())
        GTEST_SKIP() << "the default model is not in resources/default-models yet";
    // A response far from the built-in cabinet (a bright one-tap room with a long quiet tail), so
    // that its auto-level differs from the built-in cabinet's.
    std::vector<float> room (4000, 0.0f);
    // The first tap is 1. After it comes a tail of 0.02·e^(-i/600), with every third sample at
    // full strength and the others at -0.5 times it. For example, i = 600 is divisible by 3 and
    // gives about 0.0074.
    room[0] = 1.0f;
    for (size_t i = 1; i < room.size(); ++i)
        room[i] = 0.02f * std::exp (-(float) i / 600.0f) * ((i % 3) == 0 ? 1.0f : -0.5f);
    const auto ir = writeFloatWav (folder.file ("room.wav"), room, (int) kRate);

    const auto args = renderArgs ("ir.wav", { "--default-model", "--ir", ir.getFullPathName() });
    const auto everything = runRenderTool (args);
    ASSERT_EQ (everything.exitCode, 0) << everything.output;
    // With false the output holds only what the tool writes to standard output, as in the
    // --version test. It must be empty here, because the status lines go elsewhere.
    const auto scriptOutput = runRenderTool (args, false);
    EXPECT_EQ (scriptOutput.output, "") << "standard output is for what a script reads";

    // What levelling the model with this response gives, from the auto-level command.
    const auto measured = runRenderTool ({ "autolevel", getDefaultModelFile().getFullPathName(), "--ir", ir.getFullPathName(), "--rate",
                                           juce::String ((int) kRate), "--block", "128" },
                                         false);
    ASSERT_EQ (measured.exitCode, 0) << measured.output;
    const auto measuredLines = linesOf (measured.output);
    ASSERT_FALSE (measuredLines.empty());
    const auto autoLevel = measuredLines.back();
    // rfind at position 0 returning 0 is a starts-with check.
    ASSERT_EQ (autoLevel.rfind ("Auto level: ", 0), 0u) << autoLevel;

    const auto lines = linesOf (everything.output);
    // There must be exactly four non-empty lines, in this order: the model, the IR, the auto level
    // and the summary.
    ASSERT_EQ (lines.size(), 4u) << everything.output;
    EXPECT_EQ (lines[0].rfind ("Model loaded: Duzerarazi Zarav.nam", 0), 0u) << lines[0];
    EXPECT_EQ (lines[1], "IR loaded: room.wav");
    EXPECT_EQ (lines[2], autoLevel);
    EXPECT_EQ (lines[3].rfind ("Rendered 1.00 s at 44100 Hz: peak ", 0), 0u) << lines[3]; // the summary

    // With the built-in cabinet the level differs, so the line above is not that one.
    const auto builtIn = runRenderTool ({ "autolevel", getDefaultModelFile().getFullPathName(), "--synthetic-cab", "--rate",
                                          juce::String ((int) kRate), "--block", "128" },
                                        false);
    // The built-in cabinet gives a different line, so a match above proves the level came from
    // room.wav.
    EXPECT_NE (linesOf (builtIn.output).back(), autoLevel);
}

TEST_F (RenderAssets, DefaultModelThroughTheSyntheticCabinet)
{
    if (! getDefaultModelFile().existsAsFile())
        GTEST_SKIP() << "the default model is not in resources/default-models yet";

    const auto run = runRenderTool (renderArgs ("default.wav", { "--default-model", "--synthetic-cab" }));
    ASSERT_EQ (run.exitCode, 0) << run.output;
    EXPECT_NE (run.output.find ("Model loaded: Duzerarazi Zarav.nam"), std::string::npos) << run.output;
    EXPECT_NE (run.output.find ("Cab sim: Default"), std::string::npos) << run.output;

    const auto output = readFirstChannel (folder.file ("default.wav"));
    // The output keeps the input's length: 44100 samples, one second.
    ASSERT_EQ (output.size(), (size_t) kRate);
    double peak = 0.0;
    for (const float x : output)
    {
        ASSERT_TRUE (std::isfinite (x));
        peak = std::max (peak, (double) std::abs (x));
    }
    // The render must be audible and finite, and it must not exceed full scale.
    EXPECT_GT (peak, 0.01);
    EXPECT_LE (peak, 1.0);
}
} // namespace
