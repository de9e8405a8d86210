// The processor's auto-level re-run: it measures a private copy of the installed model with the
// active cabinet at the host geometry, stores the gain, and the chain plays it.

#include <gtest/gtest.h>

#include "cabinet/WavFixture.h"
#include "content/autolevel/AutoLevelFixtures.h"
#include "content/autolevel/ModelAutoLevel.h"
#include "content/autolevel/SyntheticCabLevelling.h"
#include "content/autolevel/AutoLevelRerun.h"
#include "content/parameters/ParameterIds.h"
#include "nam/loader/ModelLoader.h"
#include "support/ConsoleCapture.h"
#include "support/ProcessorHarness.h"
#include "support/Signals.h"
#include "support/Waits.h"

namespace
{
using namespace rigforge;
using namespace rigforge::test;

constexpr int kHostRate = 44100;
constexpr int kHostBlock = 100;

class AutoLevelRerun : public ::testing::Test
{
protected:
    TemporaryFolder folder;
    RigState state;
    juce::String modelPath, irPath, cabModelPath;

    void SetUp() override
    {
        // The amp is a plain gain of 0.6 carrying loudness metadata of -17 dB, so each result has
        // both a measured and a metadata source and goes through the blend.
        modelPath = writeModel (folder, "amp.nam", gainModelDocument (0.6, { { "loudness", -17.0 } })).getFullPathName();
        // The cabinet IR is a two-tap float WAV at 48 kHz. The host runs at 44.1 kHz, so the
        // re-run and expectedGain must load it the same way for the equality checks to hold.
        irPath = folder.write ("cab.wav", WavBuilder().chunk ("fmt ", formatBody (3, 1, 48000, 32)).chunk ("data", float32Body ({ 0.5f, 0.2f })).bytes())
                     .getFullPathName();
        // The cabinet model is a plain gain of 0.8, a different level from the IR, so the cases
        // that pick it can be told apart from those that pick the IR.
        cabModelPath = writeModel (folder, "cab.nam", gainModelDocument (0.8)).getFullPathName();
        // Only the model path and host geometry are set here, and every test starts from these.
        // Cabinet fields stay at their defaults until setCabinet is called.
        state.assets.modelPath = modelPath;
        state.assets.hostSampleRate = kHostRate;
        state.assets.hostBlockSize = kHostBlock;
    }

    // Writes all four cabinet fields on every call, so a table row never inherits the IR path,
    // cabinet model path or presence flag that the previous row left in the shared state.
    void setCabinet (int mode, const juce::String& ir, const juce::String& cabNam, bool cabNamPresent)
    {
        state.assets.cabMode = mode;
        state.assets.irPath = ir;
        state.assets.cabNamPath = cabNam;
        state.assets.cabNamPresent = cabNamPresent;
    }

    /** What computeAutoLevel gives for a fresh copy of the model with this cabinet. */
    float expectedGain (const juce::String& ir, const juce::String& cabNam, const std::vector<float>* samples, float trim)
    {
        // Loads a new model on each call, so the expectation never shares a model instance or its
        // reset geometry with the one the re-run measured.
        nam::ModelRecord record;
        auto model = nam::loadModel (modelPath.toStdString(), record);
        // Uses the same host rate and block size that SetUp stored, so a correct re-run must match
        // this value exactly, not just approximately.
        return computeAutoLevel (kHostRate, *model, modelPath, ir, cabNam, kHostBlock, samples, trim).finalGainDb;
    }
};

TEST_F (AutoLevelRerun, MeasuresWithTheCabinetTheModeMakesActive)
{
    // Generated at the host rate, because these are the samples the re-run must hand to
    // computeAutoLevel when the synthetic cabinet is active.
    const auto synthetic = autolevel::syntheticCabSamplesForLevelling (kHostRate);
    const struct
    {
        const char* name;
        int mode;
        juce::String ir, cabNam;
        bool present;
        juce::String expectedIr, expectedCabNam;
        const std::vector<float>* expectedSamples;
    } cases[] = {
        { "none", 0, irPath, cabModelPath, true, {}, {}, nullptr },
        { "IR file", 1, irPath, cabModelPath, true, irPath, {}, nullptr },
        { "synthetic", 1, "__synthetic-default-cab-ir__", {}, false, {}, {}, &synthetic },
        { "IR mode without a path", 1, {}, {}, false, {}, {}, nullptr },
        { "cabinet model", 2, irPath, cabModelPath, true, {}, cabModelPath, nullptr },
        { "cabinet model not present", 2, irPath, cabModelPath, false, {}, {}, nullptr },
    };
    for (const auto& c : cases)
    {
        SCOPED_TRACE (c.name);
        setCabinet (c.mode, c.ir, c.cabNam, c.present);
        // The same -2 dB trim goes to both sides, so the equality also checks that the trim
        // reaches computeAutoLevel unchanged inside this range.
        rerunAutoLevel (state, -2.0f);
        EXPECT_FLOAT_EQ (state.assets.autoLevelGainDb.load(), expectedGain (c.expectedIr, c.expectedCabNam, c.expectedSamples, -2.0f));
    }
}

TEST_F (AutoLevelRerun, TheCabinetsGiveDifferentGains)
{
    // Guards the table above: each cabinet really changes the result.
    std::vector<float> gains;
    // The rows cover no cabinet, the IR file, the synthetic marker and the cabinet model. Presence
    // is true in every row, so mode 2 really measures through the cabinet model.
    for (const auto& [mode, ir, cabNam] : { std::tuple (0, juce::String(), juce::String()), std::tuple (1, irPath, juce::String()),
                                            std::tuple (1, juce::String ("__synthetic-default-cab-ir__"), juce::String()),
                                            std::tuple (2, juce::String(), cabModelPath) })
    {
        setCabinet (mode, ir, cabNam, true);
        rerunAutoLevel (state, 0.0f);
        gains.push_back (state.assets.autoLevelGainDb.load());
    }
    // Each pair must differ by more than 0.05 dB. If two cabinets gave the same gain, a row in the
    // table above could pass while the wrong cabinet was chosen.
    for (size_t i = 0; i < gains.size(); ++i)
        for (size_t j = i + 1; j < gains.size(); ++j)
            EXPECT_GT (std::abs (gains[i] - gains[j]), 0.05f) << i << " and " << j;
}

TEST_F (AutoLevelRerun, TheCabinetTrimIsClampedAndReadFromTheParameter)
{
    setCabinet (1, irPath, {}, false);
    // A 40 dB trim gives the same result as 12 dB, which shows the re-run clamps the trim to at
    // most +12 before measuring.
    rerunAutoLevel (state, 40.0f);
    EXPECT_FLOAT_EQ (state.assets.autoLevelGainDb.load(), expectedGain (irPath, {}, nullptr, 12.0f));

    // The harness runs at 44.1 kHz with blocks of 100, the same as kHostRate and kHostBlock, so
    // expectedGain can predict the processor's own re-run.
    ProcessorHarness harness (kHostRate, kHostBlock);
    auto& shared = harness.processor().getRigState();
    shared.assets.modelPath = modelPath;
    shared.assets.cabMode = 1;
    shared.assets.irPath = irPath;
    // The processor's re-run takes no trim argument. It reads the trim from the cabTrim parameter,
    // so setting -7.5 there must give the -7.5 dB result.
    harness.set (ParamIDs::cabTrim, -7.5f);
    harness.processor().rerunAutoLevel();
    EXPECT_FLOAT_EQ (shared.assets.autoLevelGainDb.load(), expectedGain (irPath, {}, nullptr, -7.5f));
}

TEST_F (AutoLevelRerun, NoUsableModelPathStoresZero)
{
    // Covers three cases: an empty path, a path to a file that does not exist, and the folder
    // itself, which is not a model file.
    for (const auto& path : { juce::String(), juce::String ("/nonexistent/amp.nam"), folder.file ("").getFullPathName() })
    {
        // Seeds a non-zero gain first, so the check proves the re-run overwrites it with 0 and
        // does not simply leave it alone.
        state.assets.autoLevelGainDb.store (5.0f);
        state.assets.modelPath = path;
        rerunAutoLevel (state, 0.0f);
        EXPECT_EQ (state.assets.autoLevelGainDb.load(), 0.0f) << path;
    }
}

TEST_F (AutoLevelRerun, AModelThatNoLongerLoadsKeepsTheGain)
{
    state.assets.autoLevelGainDb.store (3.5f);
    // The file exists but its JSON is cut off. Unlike a missing path, which stores 0, a model that
    // fails to load leaves the previous 3.5 dB in place.
    state.assets.modelPath = writeText (folder, "broken.nam", "{ \"version\": \"0.5.4\", \"architecture\": \"ConvNet\"").getFullPathName();
    rerunAutoLevel (state, 0.0f);
    EXPECT_EQ (state.assets.autoLevelGainDb.load(), 3.5f);
}

TEST_F (AutoLevelRerun, NeverTouchesThePublishedModel)
{
    nam::ModelRecord record;
    std::shared_ptr<nam::DSP> published = nam::loadModel (modelPath.toStdString(), record);
    // Resets the installed model to 96 kHz and 32 samples, not the host geometry. A re-run that
    // measured this object instead of its own copy would change both values back.
    published->reset (96000.0, 32);
    state.assets.ampModel = published;

    rerunAutoLevel (state, 0.0f);
    EXPECT_EQ (published->externalSampleRate(), 96000.0);
    EXPECT_EQ (published->maxBufferSize(), 32);
    // Pointer equality shows that the re-run also does not swap in a different model.
    EXPECT_EQ (state.assets.ampModel, published);
}

TEST_F (AutoLevelRerun, WritesTheConsoleLineOnlyWithDebugLogging)
{
    // The synthetic cabinet is chosen so the logged cabinet label is known.
    setCabinet (1, "__synthetic-default-cab-ir__", {}, false);
    {
        ConsoleCapture console;
        rerunAutoLevel (state, 0.0f);
        // With debug logging off, nothing about the auto-level reaches standard error.
        EXPECT_EQ (console.standardError().find ("Model auto-level"), std::string::npos);
    }

    state.settings.debugLoggingEnabled = true;
    ConsoleCapture console;
    rerunAutoLevel (state, 0.0f);
    // The expected prefix holds the model file name, the "blend" source (both measured and
    // metadata levels used) and the -17 dB metadata from SetUp. The measured value follows and is
    // not fixed, so only the text before it is matched.
    const auto line = "[Rigforge] Model auto-level [amp.nam] source blend | meta -17.0 dB | meas ";
    EXPECT_NE (console.standardError().find (line), std::string::npos) << console.standardError();
    // The final value is formatted from the stored gain, which ties the logged number to what was
    // stored. This tail is expected on standard output, while the prefix is expected on standard
    // error.
    EXPECT_NE (console.standardOutput().find ("| final " + formatGainDb (state.assets.autoLevelGainDb.load()).toStdString() + " | cab synthetic-ir\n"),
               std::string::npos)
        << console.standardOutput();
}

/** The RMS level (dB) of the left output after the new-model fade, for a strummed take played
    through the chain with the model loaded by the model load thread. */
double chainLevelWithModel (const juce::File& modelFile, bool autoLevelEnabled, juce::String& status)
{
    ProcessorHarness harness (48000.0, 128);
    harness.disableDefaultEffects();
    // Well below the output limiter, whose first stage already compresses above -10 dBFS.
    harness.set (ParamIDs::output, -20.0f);
    harness.prepare();
    auto& processor = harness.processor();
    // Stored before loading, so the load thread decides with this setting whether the new model
    // gets a gain.
    processor.getRigState().settings.modelAutoLevelEnabled.store (autoLevelEnabled ? 1 : 0);
    processor.loadModelAsync (modelFile.getFullPathName(), {}, false);
    // Waits for the model load thread. Otherwise the take could run through the previous model or
    // none at all.
    EXPECT_TRUE (processor.waitForAssetLoads (rigforge::test::kLoadWaitMs));
    status = processor.getStatusMessage();

    std::vector<float> take;
    // Three notes, each 48000 samples (1 s at 48 kHz), scaled to 0.6, so both models are measured
    // on the same 3 s take.
    for (double note : { 82.41, 146.83, 196.0 })
        for (const float x : pluckedString (note, 48000.0, 48000, 5u))
            take.push_back (0.6f * x);
    const auto left = harness.run (take)[0];
    const int settled = 4800; // past the 20 ms fade-in and the 50 ms gain ramp
    // 4800 samples is 100 ms at 48 kHz. Everything after that point feeds the RMS, which is
    // converted to dB.
    return toDb (rmsOf (left.data() + settled, (int) left.size() - settled));
}

TEST (AutoLevelGainInTheChain, ModelsTwelveDecibelsApartPlayWithinOneDecibelOnceLevelled)
{
    TemporaryFolder folder;
    // The same saturating amplifier with a head four times (12 dB) louder.
    const auto loud = writeModel (folder, "loud.nam", saturatingModelDocument (6.0, 1.0));
    const auto quiet = writeModel (folder, "quiet.nam", saturatingModelDocument (6.0, 0.25));

    juce::String loudStatus, quietStatus;
    // With levelling off, the gap should be 20·log10(4) ≈ 12.04 dB. This checks that the chain
    // stays linear at -20 dB output, so any gap left later comes from the levelling.
    const double unlevelledGap = chainLevelWithModel (loud, false, loudStatus) - chainLevelWithModel (quiet, false, quietStatus);
    EXPECT_NEAR (unlevelledGap, 12.04, 0.05);
    EXPECT_EQ (loudStatus, "Model loaded: loud.nam");

    const double levelledGap = chainLevelWithModel (loud, true, loudStatus) - chainLevelWithModel (quiet, true, quietStatus);
    EXPECT_LT (std::abs (levelledGap), 1.0) << "levelled gap " << levelledGap << " dB";
    // The louder model must report a negative calibration. The quieter one's sign is not checked.
    EXPECT_TRUE (loudStatus.startsWith ("Model loaded: loud.nam (Model cal -")) << loudStatus;
    EXPECT_TRUE (quietStatus.startsWith ("Model loaded: quiet.nam (Model cal ")) << quietStatus;
}

TEST (AutoLevelGainInTheChain, TheLoadAndAReRunAgreeForTheSameRig)
{
    // An amplifier head gets the built-in cabinet; at 44.1 kHz both measure through the response
    // computed at that rate.
    TemporaryFolder folder;
    auto document = saturatingModelDocument (3.0, 0.3);
    // Marking the model as an amplifier head is what makes the load install the synthetic cabinet,
    // as the assert below confirms.
    document["metadata"] = { { "gear_type", "amp_head" } };
    const auto model = writeModel (folder, "head.nam", document);

    ProcessorHarness harness (44100.0, 100);
    auto& processor = harness.processor();
    processor.loadModelAsync (model.getFullPathName(), {}, false);
    ASSERT_TRUE (processor.waitForAssetLoads (rigforge::test::kLoadWaitMs));
    auto& assets = processor.getRigState().assets;
    ASSERT_EQ (assets.irPath, "__synthetic-default-cab-ir__");
    const float levelledByTheLoad = assets.autoLevelGainDb.load();

    // Clearing the gain forces the re-run to write a fresh value, rather than leaving the one from
    // the load in place.
    assets.autoLevelGainDb.store (0.0f);
    processor.rerunAutoLevel();
    // Within a hundredth of a dB: the copy the re-run loads may use the fast tanh that the first
    // load switched on.
    EXPECT_NEAR (assets.autoLevelGainDb.load(), levelledByTheLoad, 0.01);
    // Rules out both values being 0, which would make the agreement above meaningless.
    EXPECT_NE (levelledByTheLoad, 0.0f);
}

TEST (AutoLevelGainInTheChain, TheOutputFollowsTheStoredGainWhileTheSettingIsOn)
{
    // A 0.5 s, 440 Hz tone at amplitude 0.02, quiet enough for the level change to stay linear.
    const auto tone = sine (440.0, 48000.0, 24000, 0.02f);
    // Measures only the last 12000 samples (0.25 s), after any gain ramp has settled.
    const auto tailRms = [] (const std::vector<float>& x) { return rmsOf (x.data() + 12000, 12000); };

    ProcessorHarness reference (48000.0, 256);
    reference.disableDefaultEffects();
    // The reference harness keeps its default settings, and its level is taken as 0 dB.
    const double unity = tailRms (reference.run (tone)[0]);

    // Enabled with a stored -7 or +4.5 dB must move the output by that much. When disabled, the
    // stored -7 dB must have no effect.
    for (const auto& [enabled, stored, expectedDb] : { std::tuple (1, -7.0f, -7.0), std::tuple (1, 4.5f, 4.5), std::tuple (0, -7.0f, 0.0) })
    {
        ProcessorHarness harness (48000.0, 256);
        harness.disableDefaultEffects();
        harness.processor().getRigState().settings.modelAutoLevelEnabled.store (enabled);
        harness.processor().getRigState().assets.autoLevelGainDb.store (stored);
        EXPECT_NEAR (toDb (tailRms (harness.run (tone)[0]) / unity), expectedDb, 0.02) << enabled << " " << stored;
    }
}
} // namespace
