/*
 * Drives the whole processor chain through ProcessorHarness and checks properties of the chain as
 * a whole. These are the cabinet voicing's band-limit, identical sides unless a stereo unit is on,
 * exact repeatability after prepare, and zero allocation with every unit on while controls move.
 * The helpers either write the cabinet mode straight into the rig state under its lock, or set
 * parameters through the harness. Tests that change the cabinet mode call prepare before
 * measuring. Responses are complex sine components taken after half a second of settling.
 */
#include <gtest/gtest.h>

#include "effects/CookbookReference.h"
#include "content/parameters/ParameterIds.h"
#include "support/AllocationCounter.h"
#include "support/ProcessorHarness.h"

using namespace rigforge;
using namespace rigforge::test;

namespace
{
constexpr double kRate = 48000.0;

// Writes the mode into state.assets under the state lock instead of through a parameter. The tests
// call prepare() after it before playing.
void setCabMode (ProcessorHarness& harness, int mode)
{
    auto& state = harness.processor().getRigState();
    const StateLock::ScopedLockType lock (state.stateLock);
    state.assets.cabMode = mode;
}

/** Gain of the whole chain at `frequency` (one second measured after half a second). */
Complex chainResponse (ProcessorHarness& harness, double frequency)
{
    // Dividing the output component by the input component cancels the input's amplitude and
    // phase, which leaves the chain's complex gain. At 48 kHz this means 72000 samples of input,
    // 24000 skipped, and 48000 measured.
    const auto input = sine (frequency, kRate, (int) (kRate * 1.5), 0.05f);
    const auto out = harness.run (input);
    const int settle = (int) kRate / 2;
    return sineComponent (out[0], frequency, kRate, settle, (int) kRate) / sineComponent (input, frequency, kRate, settle, (int) kRate);
}

// Turns on every switch in the list, then sets the gate, bloom, cabinet voice and three EQ
// controls to values away from their defaults.
void switchOnEveryUnit (ProcessorHarness& harness)
{
    for (const char* id : { ParamIDs::compOn, ParamIDs::katanaOn, ParamIDs::bbOn, ParamIDs::klonOn, ParamIDs::aquaOn,
                            ParamIDs::chorusOn, ParamIDs::eqOn, ParamIDs::biampOn, ParamIDs::hpMode, ParamIDs::tremOn,
                            ParamIDs::reverbOn, ParamIDs::deep, ParamIDs::bright, ParamIDs::tunerOn })
        harness.set (id, 1.0f);
    harness.set (ParamIDs::noiseGate, 0.3f);
    harness.set (ParamIDs::bloom, 0.6f);
    harness.set (ParamIDs::cabVoice, 2.0f);
    harness.set (ParamIDs::eqLow, 4.0f);
    harness.set (ParamIDs::eqHighMid, -3.0f);
    harness.set (ParamIDs::eqMaster, 2.0f);
}
} // namespace

// Each frequency is played twice, re-preparing after each mode change. Mode none is the voiced
// take. Mode NAM with no model loaded is the unvoiced take. Their ratio is compared in dB within
// 0.05 against the product of an 80 Hz high-pass magnitude and a 7 kHz low-pass magnitude.
TEST (BackPedalsChain, VoicingBandLimitsUnlessACabinetModelRuns)
{
    // The same chain with and without the voicing: their ratio is the 80 Hz / 7 kHz Butterworth
    // band-limit, whatever else the chain does to both.
    ProcessorHarness harness (kRate, 128);
    harness.disableDefaultEffects();

    for (double f : { 50.0, 1000.0, 10000.0 })
    {
        setCabMode (harness, cabModeNone);
        harness.prepare();
        const auto voiced = chainResponse (harness, f);
        setCabMode (harness, cabModeNam);
        harness.prepare();
        const auto unvoiced = chainResponse (harness, f);
        const double expected = butterworthMagnitude (f, 80.0, kRate, true) * butterworthMagnitude (f, 7000.0, kRate, false);
        EXPECT_NEAR (toDb (std::abs (voiced / unvoiced)), toDb (expected), 0.05) << f << " Hz";
    }
}

// With tremolo, deep and HP mode on, the two sides must stay bit-identical. Each stereo unit is
// then tried alone on a fresh harness.
TEST (BackPedalsChain, SidesStayIdenticalWithoutTheStereoUnits)
{
    ProcessorHarness harness (kRate, 256, 1, 2);
    harness.disableDefaultEffects();
    harness.set (ParamIDs::tremOn, 1.0f);
    harness.set (ParamIDs::deep, 1.0f);
    harness.set (ParamIDs::hpMode, 1.0f);
    const auto input = pluckedString (110.0, kRate, 48000);
    const auto mono = harness.run (input);
    EXPECT_EQ (mono[0], mono[1]);

    // Each of the doubler, the chorus and the reverb makes the two sides differ.
    for (const char* id : { ParamIDs::biampOn, ParamIDs::chorusOn, ParamIDs::reverbOn })
    {
        ProcessorHarness stereo (kRate, 256, 1, 2);
        stereo.disableDefaultEffects();
        stereo.set (id, 1.0f);
        const auto out = stereo.run (input);
        // The level check rules out a silent output, which would make both sides trivially equal.
        EXPECT_GT (rmsOf (out[0].data(), 48000), 0.01);
        EXPECT_NE (out[0], out[1]) << id;
    }
}

// prepare runs before the first take as well, so both takes start from the same prepared state.
// The outputs are compared for exact equality, not within a tolerance.
TEST (BackPedalsChain, StereoSectionRepeatsExactlyAfterPrepareToPlay)
{
    // Every delay line, random state, LFO and fade starts again from the same place, so the
    // doubler's wandering taps, the chorus and the reverb play the same take twice alike.
    ProcessorHarness harness (kRate, 256, 1, 2);
    for (const char* id : { ParamIDs::biampOn, ParamIDs::chorusOn, ParamIDs::hpMode, ParamIDs::deep })
        harness.set (id, 1.0f);
    harness.set (ParamIDs::reverbMode, 2.0f);
    harness.prepare();
    const auto input = pluckedString (146.83, kRate, (int) kRate * 6, 8);
    const auto first = harness.run (input);
    harness.prepare();
    const auto second = harness.run (input);
    EXPECT_EQ (first[0], second[0]);
    EXPECT_EQ (first[1], second[1]);
}

// A counter wraps each playBlock call on its own, so harness.set between blocks is never counted.
// That makes 16 rounds of 20 blocks, 40960 of the 51200 signal samples.
TEST (BackPedalsChain, NothingAllocatesWithEveryUnitOn)
{
    ProcessorHarness harness (kRate, 128);
    switchOnEveryUnit (harness);
    harness.prepare();
    const auto signal = pluckedString (82.41, kRate, 128 * 400, 3);

    std::size_t allocations = 0;
    auto playBlocks = [&] (int count, int& position) {
        for (int b = 0; b < count; ++b, position += 128)
        {
            ScopedAllocationCount counter;
            harness.playBlock (signal.data() + position % (int) signal.size(), 128);
            allocations += counter.count();
        }
    };

    int position = 0;
    playBlocks (20, position);
    // The controls players move while playing: every change must be handled without allocating.
    const std::pair<const char*, float> moves[] = {
        { ParamIDs::eqPosition, 1.0f }, { ParamIDs::cabVoice, 3.0f },   { ParamIDs::reverbMode, 2.0f },
        { ParamIDs::chorusOn, 0.0f },   { ParamIDs::biampOn, 0.0f },    { ParamIDs::eqLowMid, 7.0f },
        { ParamIDs::tremMode, 1.0f },   { ParamIDs::biampOn, 1.0f },    { ParamIDs::reverbMode, 1.0f },
        { ParamIDs::chorusOn, 1.0f },   { ParamIDs::eqPosition, 0.0f }, { ParamIDs::eqOn, 0.0f },
        { ParamIDs::bloom, 0.0f },      { ParamIDs::deep, 0.0f },       { ParamIDs::bright, 0.0f },
    };
    // Twenty blocks follow each move, so any glide or crossfade the change starts is played out
    // while it is counted.
    for (const auto& [id, value] : moves)
    {
        harness.set (id, value);
        playBlocks (20, position);
    }
    EXPECT_EQ (allocations, 0u);
}
