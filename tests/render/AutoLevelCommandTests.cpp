// rigforge-render's "autolevel" command and the saved settings that --set takes, run as players
// run the tool.

#include <gtest/gtest.h>

#include "cabinet/WavFixture.h"
#include "content/autolevel/AutoLevelFixtures.h"
#include "support/Signals.h"
#include "support/RenderToolRun.h"
#include "support/WavFixtures.h"

namespace
{
using namespace rigforge::test;

/** The number printed after `label` (as in "meas -25.0 dB"). */
double numberAfter (const std::string& text, const std::string& label)
{
    // Searches for the first occurrence of label and gives NaN when it is absent; otherwise
    // std::stod reads the number that follows, skipping leading spaces and stopping at " dB". For
    // example, label "| meas " in "...| meas -25.0 dB |..." gives -25.0. It throws when no number
    // follows the label.
    const auto at = text.find (label);
    return at == std::string::npos ? std::nan ("") : std::stod (text.substr (at + label.size()));
}

// Each test gets a fresh folder holding "amp.nam", a gain-0.5 model whose document carries a
// loudness entry of -20.0 dB.
class AutoLevelCommand : public ::testing::Test
{
protected:
    TemporaryFolder folder;
    // Members are initialised in declaration order, so folder must stay declared above model,
    // because the model is written into it.
    juce::String model = writeModel (folder, "amp.nam", gainModelDocument (0.5, { { "loudness", -20.0 } })).getFullPathName();
};

TEST_F (AutoLevelCommand, PrintsSourcesAndTheFinalGain)
{
    const auto run = runRenderTool ({ "autolevel", model });
    ASSERT_EQ (run.exitCode, 0) << run.output;

    // The level the reference phrase reaches through the 0.5 gain at 48 kHz, with no cabinet; the
    // tool's "meas" value must match it.
    const double measured = referenceLevel (referencePhrase (48000.0), 48000.0, 0.5);
    // m aims the measured level at -15.1 dB and is kept within [-18, 12]; g does the same from the
    // metadata: -15.1 - -20.0 = 4.9 dB.
    const double m = std::clamp (-15.1 - measured, -18.0, 12.0), g = -15.1 - -20.0;
    // For example, with measured at -25.0, m = 9.9, so blended = 0.55 × 9.9 + 0.45 × 4.9 = 7.65.
    const double blended = 0.55 * m + 0.45 * g;
    // Checks the exact header: model name, no cabinet, a blended source and the metadata loudness
    // printed to one decimal.
    EXPECT_NE (run.output.find ("model: amp.nam\ncab: none\nAuto level: source blend | meta -20.0 dB | meas "), std::string::npos) << run.output;
    EXPECT_NEAR (numberAfter (run.output, "| meas "), measured, 0.051);
    // Above 4 dB the expected final gain grows by half the excess, so 7.65 becomes 7.65 + 0.5 ×
    // 3.65 = 9.475. The 0.051 tolerance covers the printed value's rounding to 0.1 dB.
    EXPECT_NEAR (numberAfter (run.output, "| final "), blended > 4.0 ? blended + 0.5 * (blended - 4.0) : blended, 0.051);
}

TEST_F (AutoLevelCommand, MeasuresThroughTheChosenCabinetAtTheChosenRate)
{
    // This cabinet model has gain 0.5 and no loudness entry, so it should lower the measured level
    // by 20·log10(2) ≈ 6.0206 dB.
    const auto cabModel = writeModel (folder, "cab.nam", gainModelDocument (0.5));
    // A one-sample impulse response of 0.5, stored as 32-bit IEEE float (format code 3), mono, at
    // 44.1 kHz; it too halves the signal.
    const auto ir = folder.write ("cab.wav", WavBuilder().chunk ("fmt ", formatBody (3, 1, 44100, 32)).chunk ("data", float32Body ({ 0.5f })).bytes());
    // The uncabled level at the tool's 44.1 kHz rate, which each case's expected level is built
    // from.
    const double alone = referenceLevel (referencePhrase (44100.0), 44100.0, 0.5);

    const struct
    {
        juce::StringArray cabinet;
        const char* cabLine;
        double expectedLevel;
    } cases[] = {
        { { "--cab-model", cabModel.getFullPathName() }, "cab: nam cab.nam\n", alone - 6.0206 },
        { { "--ir", ir.getFullPathName(), "--cab-trim", "-3" }, "cab: ir cab.wav\n", alone - 6.0206 - 3.0 },
        { { "--synthetic-cab" }, "cab: synthetic-ir\n", std::nan ("") },
    };
    // The IR case adds its -3 dB trim to the halving. The synthetic cabinet has no computed level,
    // so for it only the printed cabinet line is checked.
    for (const auto& c : cases)
    {
        auto args = juce::StringArray { "autolevel", model, "--rate", "44100", "--block", "64" };
        args.addArray (c.cabinet);
        const auto run = runRenderTool (args);
        ASSERT_EQ (run.exitCode, 0) << run.output;
        EXPECT_NE (run.output.find (c.cabLine), std::string::npos) << run.output;
        if (! std::isnan (c.expectedLevel))
        {
            EXPECT_NEAR (numberAfter (run.output, "| meas "), c.expectedLevel, 0.051) << run.output;
        }
    }
}

TEST_F (AutoLevelCommand, AResponseFileMeasuresTheSameAtEveryHostRate)
{
    // A 48 kHz room-like response (20 ms of decaying noise) changes the measured level by the same
    // number of decibels at every host rate, as it sounds the same at every rate.
    std::vector<float> response = whiteNoise (960, 9u, 0.4f);
    // Scales the noise by exp(-i/200), a decay time constant of 200 samples (about 4.2 ms at 48
    // kHz).
    for (size_t i = 0; i < response.size(); ++i)
        response[i] *= (float) std::exp (-(double) i / 200.0);
    const auto ir = folder.file ("room48.wav");
    ASSERT_TRUE (writeMonoWav (ir, response, 48000.0));

    std::vector<double> cabinetChanges;
    for (const double rate : { 48000.0, 44100.0, 96000.0, 192000.0 })
    {
        const auto run = runRenderTool ({ "autolevel", model, "--ir", ir.getFullPathName(), "--rate", juce::String ((int) rate) });
        ASSERT_EQ (run.exitCode, 0) << run.output;
        // Subtracting the uncabled level at the same rate leaves only what the cabinet adds, so
        // the phrase's own rate dependence cancels.
        cabinetChanges.push_back (numberAfter (run.output, "| meas ") - referenceLevel (referencePhrase (rate), rate, 0.5));
        // Every rate is compared with the 48 kHz result, which is pushed first and so compares
        // with itself; 0.25 dB is the allowed spread.
        EXPECT_NEAR (cabinetChanges.back(), cabinetChanges.front(), 0.25) << rate << "\n" << run.output;
    }
}

TEST_F (AutoLevelCommand, UsageAndLoadErrorsExitWithTwo)
{
    // A model document holding only a version, which must fail to load with a "Model load failed"
    // message.
    const auto brokenModel = writeText (folder, "broken.nam", "{ \"version\": \"0.5.4\" }");
    // The file holds only the text "RIFX", so the IR loader must refuse it as unreadable.
    const auto notAWav = writeText (folder, "cab.wav", "RIFX");
    const struct
    {
        juce::StringArray args;
        const char* message;
    } cases[] = {
        { { "autolevel" }, "autolevel needs a model file" },
        { { "autolevel", "/nonexistent/amp.nam" }, "Model load failed: file not found" },
        { { "autolevel", brokenModel.getFullPathName() }, "Model load failed: " },
        { { "autolevel", model, "--ir", "/nonexistent/cab.wav" }, "IR load failed: file not found" },
        { { "autolevel", model, "--ir", notAWav.getFullPathName() }, "IR load failed: unreadable or unsupported file" },
        { { "autolevel", model, "--cab-model", brokenModel.getFullPathName() }, "Cab NAM load failed: " },
        { { "autolevel", model, "--synthetic-cab", "--ir", notAWav.getFullPathName() }, "choose one cabinet" },
        { { "autolevel", model, "--rate", "1000" }, "--rate must be between" },
        { { "autolevel", model, "--block", "0" }, "--block must be between" },
        { { "autolevel", model, "--cab-trim", "13" }, "--cab-trim must be between" },
        { { "autolevel", model, "--cab-trim", "loud" }, "--cab-trim needs a number" },
        { { "autolevel", model, "--fast" }, "unknown option" },
    };
    // Each case must exit with code 2 and print a line containing its message; the joined
    // arguments label any failure.
    for (const auto& c : cases)
    {
        const auto run = runRenderTool (c.args);
        EXPECT_EQ (run.exitCode, 2) << c.args.joinIntoString (" ") << "\n" << run.output;
        EXPECT_NE (run.output.find (c.message), std::string::npos) << c.args.joinIntoString (" ") << "\n" << run.output;
    }
}

/** The chain command with saved settings switched by --set. */
class SavedSettingsOnTheCommandLine : public ::testing::Test
{
protected:
    TemporaryFolder folder;
    juce::File input = folder.file ("di.wav");

    // A 220 Hz sine at amplitude 0.003 lasting 24000 samples, which is 0.5 s at 48 kHz.
    void SetUp() override
    {
        // A quiet note: the post-amplifier expander works on it, by its threshold.
        writeMonoWav (input, sine (220.0, 48000.0, 24000, 0.003f), 48000.0);
    }

    double renderedRms (const juce::StringArray& settings, std::string* output = nullptr)
    {
        const auto out = folder.file ("out.wav");
        // Reverb and tremolo are switched off before the caller's settings, which are appended
        // after them as further --set pairs.
        juce::StringArray args { "--in", input.getFullPathName(), "--out", out.getFullPathName(), "--set", "vidov_reverb_on=0", "--set", "vidov_trem_on=0" };
        for (const auto& setting : settings)
            args.addArray ({ "--set", setting });
        const auto run = runRenderTool (args);
        if (output != nullptr)
            *output = run.output;
        EXPECT_EQ (run.exitCode, 0) << run.output;

        const auto rendered = readFirstChannel (out);
        // An unreadable or empty render gives 0.0, so the caller's comparisons fail instead of
        // reading past the end.
        if (rendered.empty())
            return 0.0;
        // The RMS of samples 12000 to 23999, the second half of the note, skipping its onset. This
        // needs the render to hold at least 24000 samples.
        return rmsOf (rendered.data() + 12000, 12000);
    }
};

TEST_F (SavedSettingsOnTheCommandLine, SwitchesAndTheThresholdTakeEffect)
{
    const double expanded = renderedRms ({ "postNamExpanderEnabled=1", "noiseGateThresholdDb=-30" });
    const double open = renderedRms ({ "postNamExpanderEnabled=0", "noiseGateThresholdDb=-30" });
    const double lowThreshold = renderedRms ({ "postNamExpanderEnabled=1", "noiseGateThresholdDb=-60" });
    // The expander must cut the quiet note to below 70% of its level when open. Lowering the
    // threshold to -60 dB must leave it more than 20% louder than at -30 dB.
    EXPECT_LT (expanded, open * 0.7);
    EXPECT_GT (lowThreshold, expanded * 1.2);

    std::string output;
    renderedRms ({ "debugLoggingEnabled=1", "modelAutoLevelEnabled=0" }, &output);
    EXPECT_NE (output.find ("[Rigforge] Input debug"), std::string::npos) << output;
}

TEST_F (SavedSettingsOnTheCommandLine, AModelLoadedForARenderIsLevelledAndSaysSo)
{
    TemporaryFolder models;
    const auto model = writeModel (models, "amp.nam", gainModelDocument (0.5)).getFullPathName();
    const auto out = folder.file ("out.wav").getFullPathName();

    const auto levelled = runRenderTool ({ "--in", input.getFullPathName(), "--out", out, "--model", model });
    ASSERT_EQ (levelled.exitCode, 0) << levelled.output;
    // A model without loudness metadata is levelled from measurement alone; the gain it applies is
    // printed on the load line.
    EXPECT_NE (levelled.output.find ("Model loaded: amp.nam (Model cal +12.0 dB)\n"), std::string::npos) << levelled.output;
    EXPECT_NE (levelled.output.find ("Auto level: source measured | meta n/a | meas -25.0 dB | final +12.0 dB\n"), std::string::npos)
        << levelled.output;

    // Switched off on the command line, the load is not levelled at all.
    const auto plain = runRenderTool ({ "--in", input.getFullPathName(), "--out", out, "--model", model, "--set", "modelAutoLevelEnabled=0" });
    ASSERT_EQ (plain.exitCode, 0) << plain.output;
    EXPECT_NE (plain.output.find ("Model loaded: amp.nam\n"), std::string::npos) << plain.output;
    // With levelling off, the load line has no calibration suffix and the gain is +0.0 dB.
    EXPECT_NE (plain.output.find ("Auto level: source none | meta n/a | meas n/a | final +0.0 dB\n"), std::string::npos) << plain.output;
}

TEST_F (SavedSettingsOnTheCommandLine, BadValuesAreRefused)
{
    // Refused values: a switch set to 2, 0.5 or "on", and thresholds of -70 or -20 dB, which fall
    // outside the range that -60, -42 and -30 lie in. Each must exit with 2 and name --set.
    for (const auto* setting : { "modelAutoLevelEnabled=2", "debugLoggingEnabled=0.5", "noiseGateThresholdDb=-70",
                                 "noiseGateThresholdDb=-20", "postNamExpanderEnabled=on" })
    {
        const auto run = runRenderTool ({ "--in", input.getFullPathName(), "--out", folder.file ("out.wav").getFullPathName(), "--set", setting });
        EXPECT_EQ (run.exitCode, 2) << setting << "\n" << run.output;
        EXPECT_NE (run.output.find ("--set "), std::string::npos) << run.output;
    }
}
} // namespace
