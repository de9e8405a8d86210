// The cabinet stage in its three modes: an impulse response with the cabinet trim, a cabinet
// model with its input trim, telemetry and debug line, or nothing at all.

#include <gtest/gtest.h>

#include "cabinet/IRProcessor.h"
#include "content/assets/AssetTestSupport.h"
#include "engine/ModelStageHarness.h"
#include "support/ConsoleCapture.h"

namespace
{
using namespace rigforge;
using namespace rigforge::test;

double gainOfDb (double dB) { return std::pow (10.0, dB / 20.0); }

std::shared_ptr<IRProcessor> shortResponse (const std::vector<float>& taps, int rate, int block)
{
    auto response = std::make_shared<IRProcessor>();
    response->loadSamples (taps, rate);
    response->prepare (block, rate);
    return response;
}

void setCabinet (RigState& state, int mode, std::shared_ptr<IRProcessor> response, std::shared_ptr<nam::DSP> cabModel,
                 const juce::String& cabPath = {})
{
    const StateLock::ScopedLockType lock (state.stateLock);
    state.assets.cabMode = mode;
    state.assets.impulseResponse = std::move (response);
    state.assets.cabNamPresent = cabModel != nullptr;
    state.assets.cabModel = std::move (cabModel);
    state.assets.cabNamPath = cabPath;
}

TEST (CabinetStage, PreparingForANewRateReplacesThePublishedResponseInsteadOfChangingIt)
{
    // Another thread may still hold the published response: it keeps the rate it was made for,
    // and a copy prepared for the new rate takes its place.
    ModelStageHarness h (96000.0, 64);
    const auto published = shortResponse ({ 0.5f, 0.25f }, 48000, 64);
    setCabinet (h.state, cabModeIr, published, nullptr);
    testing::internal::CaptureStdout();
    h.prepare();
    testing::internal::GetCapturedStdout();

    EXPECT_EQ (published->getSampleRate(), 48000);
    const StateLock::ScopedLockType lock (h.state.stateLock);
    ASSERT_NE (h.state.assets.impulseResponse, nullptr);
    EXPECT_NE (h.state.assets.impulseResponse, published);
    EXPECT_EQ (h.state.assets.impulseResponse->getSampleRate(), 96000);
    EXPECT_EQ (h.state.assets.impulseResponse->getSourceSamples(), published->getSourceSamples());
}

TEST (CabinetStage, ImpulseResponseModeConvolvesAndAppliesTheCabTrim)
{
    const std::vector<float> taps { 0.5f, 0.25f, -0.125f, 0.0625f };
    ModelStageHarness h (48000.0, 64);
    h.params.cabTrim = 6.0f;
    setCabinet (h.state, cabModeIr, shortResponse (taps, 48000, 64), nullptr);
    h.prepare();

    const auto input = whiteNoise (1000, 7, 0.5f);
    const auto output = h.run (input);
    const auto blocked = dcBlocked (input);
    for (size_t i = 0; i < input.size(); ++i)
    {
        double convolved = 0.0;
        for (size_t k = 0; k < taps.size() && k <= i; ++k)
            convolved += taps[k] * blocked[i - k];
        ASSERT_NEAR (output[i], convolved * gainOfDb (6.0), 1e-4) << i;
    }
}

TEST (CabinetStage, WithoutACabinetTheTrimIsNotAppliedAndGlidesToZero)
{
    ModelStageHarness h (48000.0, 64);
    h.params.cabTrim = -12.0f;
    setCabinet (h.state, cabModeIr, shortResponse ({ 1.0f }, 48000, 64), nullptr);
    h.prepare();
    const auto input = sine (500.0, h.rate, 4800, 0.5f);
    auto output = h.run (input);
    EXPECT_NEAR (output[4000] / dcBlocked (input)[4000], gainOfDb (-12.0), 1e-4);

    setCabinet (h.state, cabModeNone, shortResponse ({ 1.0f }, 48000, 64), nullptr);
    output = h.run (input);
    // Mode none passes the blocker's output straight through.
    ModelStageHarness reference (48000.0, 64);
    reference.prepare();
    reference.run (input);
    const auto passed = reference.run (input);
    for (size_t i = 0; i < input.size(); ++i)
        ASSERT_NEAR (output[i], passed[i], 1e-6) << i;

    // 100 ms later the trim has glided to 0 dB, so the response comes back at full level first.
    setCabinet (h.state, cabModeIr, shortResponse ({ 1.0f }, 48000, 64), nullptr);
    const auto back = h.run (input);
    const auto direct = reference.run (input);
    EXPECT_NEAR (back[2] / direct[2], 1.0, 0.01);
    EXPECT_NEAR (back[4000] / direct[4000], gainOfDb (-12.0), 1e-3);
}

TEST (CabinetStage, CabinetModelModePlaysTheModelWithTheTrims)
{
    ModelStageHarness h (48000.0, 128);
    h.params.cabTrim = -6.0f;
    setCabinet (h.state, cabModeNam, nullptr, buildModel (linearModelDocument (0.0f, 0.5f)), "/some/where/cab.nam");
    h.prepare();
    const auto input = sine (200.0, h.rate, 2048, 0.4f);
    const auto output = h.run (input);
    const auto blocked = dcBlocked (input);
    for (size_t i = 0; i < input.size(); ++i) // a new cabinet model is not faded in
        ASSERT_NEAR (output[i], blocked[i] * 0.5 * gainOfDb (-6.0), 1e-5) << i;
}

TEST (CabinetStage, CabinetModelTelemetryAndDebugLine)
{
    ModelStageHarness h (44100.0, 441);
    h.params.cabTrim = -6.0f;
    setCabinet (h.state, cabModeNam, nullptr, buildModel (identityModelDocument (48000.0)), "/some/where/cab.nam");
    h.prepare();

    // 40 samples a period, and a level a little above -6 dB so that rounding is clear of the edges.
    const auto tone = sine (1102.5, h.rate, 44080, 0.502f); // whole periods: the second run continues the first
    h.run (tone); // settles the converters; the line waits for logging to come on
    ConsoleCapture console;
    h.run (tone, true);
    const auto line = console.standardError();

    const auto t = h.stage.telemetry().read();
    EXPECT_NEAR (t.prePeakDb, toDb (0.5), 0.1);
    EXPECT_NEAR (t.inputTrimDb, 0.0, 1e-4);
    EXPECT_NEAR (t.rawPeakDb, toDb (0.5), 0.1);
    EXPECT_EQ (t.clampPeakDb, t.rawPeakDb);
    EXPECT_EQ (t.clampRmsDb, t.rawRmsDb);
    EXPECT_NEAR (t.rawRmsDb - t.rawPeakDb, toDb (std::sqrt (0.5)), 0.1);
    EXPECT_FLOAT_EQ (t.cabTrimDb, -6.0f);
    EXPECT_NEAR (t.postPeakDb, t.rawPeakDb - 6.0f, 0.05);
    EXPECT_TRUE (t.resampling);

    EXPECT_EQ (line.rfind ("[Rigforge] Cab NAM debug [cab.nam] pre peak ", 0), 0u) << line;
    EXPECT_NE (line.find (" rms -9.0 dB | in trim +0.0 dB | raw -6.0 dB / -9.0 dB | cab trim -6.0 dB"), std::string::npos) << line;
    EXPECT_NE (line.find (" | clamp -6.0 dB / -9.0 dB | rs on | post peak -12.0 dB rms -15.0 dB\n"), std::string::npos) << line;
    EXPECT_EQ (std::count (line.begin(), line.end(), '\n'), 1); // once per second
}

TEST (CabinetStage, CabinetModelModeWithoutAModelPassesTheSignalAndReportsSilence)
{
    ModelStageHarness h (48000.0, 64);
    h.params.cabTrim = 6.0f;
    setCabinet (h.state, cabModeNam, nullptr, buildModel (identityModelDocument()), "/cab.nam");
    h.prepare();
    const auto input = sine (300.0, h.rate, 4800, 0.5f);
    h.run (input, true);
    ASSERT_GT (h.stage.telemetry().read().postPeakDb, -20.0f);

    setCabinet (h.state, cabModeNam, nullptr, nullptr);
    const auto output = h.run (input, true);
    ModelStageHarness reference (48000.0, 64);
    reference.prepare();
    reference.run (input);
    const auto passed = reference.run (input);
    for (size_t i = 0; i < input.size(); ++i)
        ASSERT_NEAR (output[i], passed[i], 1e-6) << i;

    const auto t = h.stage.telemetry().read();
    for (const float value : { t.prePeakDb, t.preRmsDb, t.inputTrimDb, t.rawPeakDb, t.rawRmsDb, t.cabTrimDb, t.clampPeakDb,
                               t.clampRmsDb, t.postPeakDb, t.postRmsDb })
        EXPECT_EQ (value, -120.0f);
    EXPECT_FALSE (t.resampling);
}
} // namespace
