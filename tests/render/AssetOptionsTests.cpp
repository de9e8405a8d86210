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

class RenderAssets : public ::testing::Test
{
protected:
    TemporaryFolder folder;
    static constexpr double kRate = 44100.0;
    juce::File input;

    void SetUp() override
    {
        input = writeFloatWav (folder.file ("guitar.wav"), sine (1000.0, kRate, (int) kRate, 0.25f), (int) kRate);
    }

    juce::StringArray renderArgs (const juce::String& outName, const juce::StringArray& extra) const
    {
        juce::StringArray args { "--in", input.getFullPathName(), "--out", folder.file (outName).getFullPathName(),
                                 "--set", "vidov_trem_on=0", "--set", "vidov_reverb_on=0" };
        args.addArray (extra);
        return args;
    }

    double levelOf (const juce::String& outName) const
    {
        return amplitudeAt (readFirstChannel (folder.file (outName)), 1000.0, kRate, 22050, 44100);
    }
};

TEST_F (RenderAssets, PlaysAModelAndACabinetModelLoadedLikeTheApplicationDoes)
{
    // Each model halves the signal; the amplifier says it includes its cabinet, so none is added.
    const auto amp = writeModel (folder.file ("amp.nam"), linearModelDocument (0.0f, 0.5f, 1, 48000.0, "full_rig"));
    const auto cab = writeModel (folder.file ("cab.nam"), linearModelDocument (0.0f, 0.5f));

    const auto bare = runRenderTool (renderArgs ("bare.wav", { "--cab-mode", "nam" }));
    ASSERT_EQ (bare.exitCode, 0) << bare.output;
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

TEST_F (RenderAssets, DefaultModelThroughTheSyntheticCabinet)
{
    if (! getDefaultModelFile().existsAsFile())
        GTEST_SKIP() << "the default model is not in resources/default-models yet";

    const auto run = runRenderTool (renderArgs ("default.wav", { "--default-model", "--synthetic-cab" }));
    ASSERT_EQ (run.exitCode, 0) << run.output;
    EXPECT_NE (run.output.find ("Model loaded: Duzerarazi Zarav.nam"), std::string::npos) << run.output;
    EXPECT_NE (run.output.find ("Cab sim: Default"), std::string::npos) << run.output;

    const auto output = readFirstChannel (folder.file ("default.wav"));
    ASSERT_EQ (output.size(), (size_t) kRate);
    double peak = 0.0;
    for (const float x : output)
    {
        ASSERT_TRUE (std::isfinite (x));
        peak = std::max (peak, (double) std::abs (x));
    }
    EXPECT_GT (peak, 0.01);
    EXPECT_LE (peak, 1.0);
}
} // namespace
