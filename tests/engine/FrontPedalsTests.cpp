/*
 * Checks FrontPedals on its own through a FrontBoard, which owns the parameters, buffers and
 * pedals and feeds input block by block. Each block is written both into the mono buffer the
 * pedals process and into the pre-gate buffer the expander listens to. Expected outputs are
 * rebuilt from the separate effect units, run over the same block sizes and combined with each
 * pedal's mixing law, so most comparisons are exact or within a millionth. Parameters change only
 * between run calls, so each change takes effect at the next block boundary; that is how fades,
 * switched-off pedals, the gate, the expander and non-finite input are exercised.
 */
#include <functional>

#include <gtest/gtest.h>

#include "effects/BluesBreaker.h"
#include "effects/KatanaBoost.h"
#include "effects/KlonDrive.h"
#include "engine/BlockRunner.h"
#include "engine/FrontPedals.h"
#include "support/Signals.h"

using namespace rigforge;
using namespace rigforge::test;

namespace
{
constexpr double kRate = 48000.0;
// Passed both to the buffer allocation and to every unit's prepare, so the 256-sample blocks
// always fit.
constexpr int kCapacity = 4096;
constexpr int kBlock = 256;
constexpr int kFadeSamples = 480; // 10 ms at 48 kHz

/** The front of the board alone, fed block by block as processBlock feeds it. */
struct FrontBoard
{
    ChainParameters params;
    ChainBuffers buffers;
    FrontPedals pedals;
    // Copied into each block's context as the noise-gate threshold; only the expander tests change
    // it from -50 dB.
    float expanderThresholdDb = -50.0f;

    // The pedals are prepared with the initial parameters before any block, so a board built with
    // pedals on is compared from its first sample as settled, with no fade-in.
    explicit FrontBoard (const ChainParameters& initial) : params (initial)
    {
        buffers.allocate (kCapacity);
        pedals.prepare (kRate, kCapacity, params);
    }

    // Built anew for every block from the current params, which is why assigning board.params
    // between run calls changes what the next block does.
    BlockContext context (int n) const
    {
        BlockContext c { n, kRate, (int) kRate, params, 2 };
        c.noiseGateThresholdDb = expanderThresholdDb;
        return c;
    }

    std::vector<float> run (const std::vector<float>& input)
    {
        std::vector<float> output (input.size());
        runMonoInBlocks (input.data(), output.data(), (int) input.size(), kBlock, [&] (const float* in, float* out, int n) {
            std::copy_n (in, n, buffers.mono.begin());
            // The same input goes into the pre-gate buffer, so anything that reads it sees exactly
            // what the pedals process.
            std::copy_n (in, n, buffers.preGate.begin());
            pedals.process (buffers, context (n));
            std::copy_n (buffers.mono.begin(), n, out);
        });
        return output;
    }

    /** The expander over `signal`, its detector reading `cleanInput` through the pre-gate buffer. */
    std::vector<float> runExpander (const std::vector<float>& signal, const std::vector<float>& cleanInput)
    {
        // Only the expander runs here, with the attenuated signal and the detector input kept
        // apart, so its gain can be driven by a level unrelated to what it attenuates.
        std::vector<float> output (signal.size());
        forEachBlock ((int) signal.size(), kBlock, [&] (int start, int n) {
            std::copy_n (signal.begin() + start, n, buffers.mono.begin());
            std::copy_n (cleanInput.begin() + start, n, buffers.preGate.begin());
            pedals.processExpander (buffers, context (n));
            std::copy_n (buffers.mono.begin(), n, output.begin() + start);
        });
        return output;
    }
};

using BlockProcess = std::function<void (float*, int)>;

/** Runs `process` over `input` in the board's block sizes. */
std::vector<float> runInBlocks (const std::vector<float>& input, const BlockProcess& process)
{
    // The output starts as a copy because each process call works in place on its block.
    auto output = input;
    forEachBlock ((int) output.size(), kBlock, [&] (int start, int n) { process (output.data() + start, n); });
    return output;
}

std::vector<float> guitar (int length) { return pluckedString (110.0, kRate, length, 3); }

/** The fade value of sample i after a switch: a 480-sample linear ramp. */
float fadeOutValue (int i) { return std::max (0.0f, 1.0f - (float) (i + 1) / kFadeSamples); }

// Turns on the three drives with gains away from their defaults; the compressor and delay switches
// keep their default values, and driveOrder picks which overdrive follows the Katana.
ChainParameters allDrivesOn (float driveOrder)
{
    ChainParameters p;
    p.katanaOn = p.bbOn = p.klonOn = 1.0f;
    p.katanaBoost = 0.6f;
    p.bbGain = 0.7f;
    p.klonGain = 0.4f;
    p.driveOrder = driveOrder;
    return p;
}
} // namespace

TEST (FrontPedals, EverythingOffLeavesTheSignalUntouched)
{
    FrontBoard board { ChainParameters {} };
    const auto input = guitar (9600);
    // EXPECT_EQ on the vectors demands bit-identical samples, so with every pedal off the board
    // may not even round the signal.
    EXPECT_EQ (board.run (input), input);
}

// Katana first, then the two overdrives in `drive_order`; each settled pedal is pure wet.
TEST (FrontPedals, DrivesRunInSeriesInTheChosenOrder)
{
    const auto input = guitar (12000);
    std::vector<float> outputs[2];
    for (int order : { 0, 1 })
    {
        // Built with the drives already on, so no fade is in progress and each drive must be
        // purely wet from the first sample.
        FrontBoard board { allDrivesOn ((float) order) };
        outputs[order] = board.run (input);

        KatanaBoost katana;
        BluesBreaker bluesBreaker;
        KlonDrive klon;
        katana.prepare (kRate, kCapacity);
        bluesBreaker.prepare (kRate, kCapacity);
        klon.prepare (kRate, kCapacity);
        const auto& p = board.params;
        // Each unit runs over the whole input before the next, so this matches the board only if
        // its per-block serial processing gives the same samples; order 0 puts the BluesBreaker
        // before the Klon, order 1 the reverse.
        auto expected = runInBlocks (input, [&] (float* s, int n) { katana.process (s, n, { p.katanaBoost, p.katanaVolume }); });
        const BlockProcess runBluesBreaker = [&] (float* s, int n) { bluesBreaker.process (s, n, { p.bbGain, p.bbTone, p.bbVolume }); };
        const BlockProcess runKlon = [&] (float* s, int n) { klon.process (s, n, { p.klonGain, p.klonTreble, p.klonOutput }); };
        expected = runInBlocks (expected, order == 0 ? runBluesBreaker : runKlon);
        expected = runInBlocks (expected, order == 0 ? runKlon : runBluesBreaker);
        EXPECT_EQ (outputs[order], expected) << "drive_order " << order;
    }
    // The two orders must differ, otherwise the test could not tell that the order was applied.
    EXPECT_NE (outputs[0], outputs[1]);
}

namespace
{
/** A faded pedal: how to switch it, its wet path alone, and how the chain mixes dry and wet. */
struct FadedPedal
{
    const char* name;
    std::function<void (ChainParameters&, float)> setSwitch;
    std::function<BlockProcess (const ChainParameters&)> makeWetPath;
    std::function<float (float dry, float wet, float fade, const ChainParameters&)> mixLaw;
};

// At fade f the dry weight is √(1 − f) and the wet weight √f: f = 1 is pure wet, f = 0 pure dry,
// and f = 0.5 gives about 0.707 of each.
float equalPowerLaw (float dry, float wet, float f, const ChainParameters&) { return std::sqrt (1.0f - f) * dry + std::sqrt (f) * wet; }

// Returns a factory that builds a fresh unit prepared at the test rate; the shared_ptr keeps that
// unit's state alive across blocks inside a copyable std::function, and the settings are read
// once, when the factory is called.
template <typename Unit, typename Settings>
std::function<BlockProcess (const ChainParameters&)> driveWetPath (Settings (*settingsOf) (const ChainParameters&))
{
    return [settingsOf] (const ChainParameters& p) -> BlockProcess {
        auto unit = std::make_shared<Unit>();
        unit->prepare (kRate, kCapacity);
        const auto settings = settingsOf (p);
        return [unit, settings] (float* s, int n) { unit->process (s, n, settings); };
    };
}

// The unary + turns each captureless lambda into the plain function pointer driveWetPath takes,
// which lets Settings be deduced from its return type.
const FadedPedal fadedPedals[] = {
    { "Katana", [] (ChainParameters& p, float on) { p.katanaOn = on; },
      driveWetPath<KatanaBoost> (+[] (const ChainParameters& p) { return KatanaBoost::Settings { p.katanaBoost, p.katanaVolume }; }),
      equalPowerLaw },
    { "BluesBreaker", [] (ChainParameters& p, float on) { p.bbOn = on; },
      driveWetPath<BluesBreaker> (+[] (const ChainParameters& p) { return BluesBreaker::Settings { p.bbGain, p.bbTone, p.bbVolume }; }),
      equalPowerLaw },
    { "Klon", [] (ChainParameters& p, float on) { p.klonOn = on; },
      driveWetPath<KlonDrive> (+[] (const ChainParameters& p) { return KlonDrive::Settings { p.klonGain, p.klonTreble, p.klonOutput }; }),
      equalPowerLaw },
    { "Compressor", [] (ChainParameters& p, float on) { p.compOn = on; },
      [] (const ChainParameters& p) -> BlockProcess {
          auto unit = std::make_shared<Compressor>();
          unit->prepare (kRate);
          // The compressor's wet path gets only sustain; blend and level enter through the mixing
          // law below.
          return [unit, sustain = p.compSustain] (float* s, int n) { unit->compress (s, n, sustain); };
      },
      [] (float dry, float wet, float f, const ChainParameters& p) {
          // V·((1 − w)·dry + w·wet) when on, dry when off.
          const float w = 0.65f * p.compBlend + 0.35f;
          // Level maps 0 to 1 onto ±7 dB: 0.5 gives 0 dB, and the test's 0.8 gives +4.2 dB, a
          // factor of about 1.62.
          const float v = std::pow (10.0f, (p.compLevel - 0.5f) * 14.0f / 20.0f);
          // With the test's blend of 0.4, w = 0.26 + 0.35 = 0.61; at f = 1 this is v·(0.39·dry +
          // 0.61·wet), and at f = 0 both v terms vanish and only dry is left.
          return ((1.0f - w) * f * v + (1.0f - f)) * dry + f * w * v * wet;
      } },
    { "AquaPuss", [] (ChainParameters& p, float on) { p.aquaOn = on; },
      [] (const ChainParameters& p) -> BlockProcess {
          auto unit = std::make_shared<AquaPussDelay>();
          unit->prepare (kRate);
          return [unit, p] (float* s, int n) { unit->process (s, n, p.aquaDelay, p.aquaFeedback); };
      },
      [] (float dry, float wet, float f, const ChainParameters& p) {
          // With mix 0.6 at full fade, theta = 0.3π (54°), giving about 0.588 dry and 0.809 wet;
          // as f falls to 0, theta goes to 0 and the output to pure dry.
          const double theta = f * p.aquaMix * kPi / 2.0;
          return (float) (std::cos (theta) * dry + std::sin (theta) * wet);
      } },
};
} // namespace

// On and settled, each pedal gives its mixing law at full fade; switched off, it fades over
// 10 ms (480 samples) and from then on passes the dry signal exactly.
TEST (FrontPedals, SwitchedOffPedalFadesOutOver10MsThenPassesDry)
{
    ChainParameters knobs;
    knobs.compBlend = 0.4f;
    knobs.compLevel = 0.8f;
    knobs.aquaMix = 0.6f;
    knobs.aquaDelay = 0.0f;
    knobs.aquaFeedback = 0.5f;
    const int onLength = 8 * kBlock, offLength = 8 * kBlock;
    const auto input = guitar (onLength + offLength);

    for (const auto& pedal : fadedPedals)
    {
        SCOPED_TRACE (pedal.name);
        auto p = knobs;
        pedal.setSwitch (p, 1.0f);
        FrontBoard board { p };
        // The reference wet path runs over both halves without a break, so during the fade-out the
        // board's wet signal must continue from the state it had while on.
        const auto wet = runInBlocks (input, pedal.makeWetPath (p));

        const std::vector<float> first (input.begin(), input.begin() + onLength);
        const auto onOutput = board.run (first);
        for (int i = 0; i < onLength; ++i)
            ASSERT_NEAR (onOutput[(size_t) i], pedal.mixLaw (input[(size_t) i], wet[(size_t) i], 1.0f, p), 1.0e-6f) << i;

        // The switch is changed on the board's own params, so it takes effect at the first block
        // of the second run.
        pedal.setSwitch (board.params, 0.0f);
        const std::vector<float> second (input.begin() + onLength, input.end());
        const auto offOutput = board.run (second);
        // fadeOutValue gives 1 − (i + 1)/480: about 0.998 on the first sample after the switch,
        // 0.5 at i = 239.
        for (int i = 0; i < kFadeSamples; ++i)
        {
            const size_t at = (size_t) (onLength + i);
            // The ramp accumulates in single precision, and √f is steep near the end of the fade.
            ASSERT_NEAR (offOutput[(size_t) i], pedal.mixLaw (input[at], wet[at], fadeOutValue (i), p), 1.0e-4f) << i;
        }
        // Starting at 479 overlaps the fade loop by one sample: fadeOutValue(479) is 0, so the
        // last fade sample must already be exactly the dry input.
        for (int i = kFadeSamples - 1; i < offLength; ++i)
            ASSERT_EQ (offOutput[(size_t) i], second[(size_t) i]) << i;
    }
}

// A pedal that is off and settled does no work: two boards that differ only in what they were fed
// while everything was off continue identically once switched back on.
TEST (FrontPedals, SwitchedOffPedalsCostNothing)
{
    ChainParameters allOn;
    allOn.compOn = allOn.katanaOn = allOn.bbOn = allOn.klonOn = allOn.aquaOn = 1.0f;
    FrontBoard fedNoise { allOn }, fedSilence { allOn };
    const auto warmUp = guitar (16 * kBlock);
    fedNoise.run (warmUp);
    fedSilence.run (warmUp);

    // Switching everything off and running 1024 silent samples completes the 480-sample fades on
    // both boards before they are fed differently.
    for (auto* board : { &fedNoise, &fedSilence })
    {
        board->params = ChainParameters {};
        board->run (std::vector<float> (4 * kBlock, 0.0f));
    }
    const auto noise = whiteNoise (40 * kBlock, 7, 0.8f);
    EXPECT_EQ (fedNoise.run (noise), noise);
    const std::vector<float> silence (noise.size(), 0.0f);
    EXPECT_EQ (fedSilence.run (silence), silence);

    fedNoise.params = fedSilence.params = allOn;
    const auto after = guitar (200 * kBlock);
    // After both are switched back on, equal outputs show that nothing fed while off reached any
    // pedal's internal state.
    EXPECT_EQ (fedNoise.run (after), fedSilence.run (after));
}

TEST (FrontPedals, DelaySwitchedBackOnReplaysWhatItStillHolds)
{
    ChainParameters p;
    p.aquaOn = 1.0f;
    p.aquaDelay = 1.0f; // 600 ms
    p.aquaMix = 1.0f;
    p.aquaFeedback = 0.0f;
    FrontBoard board { p };
    // The impulse sits at sample 0 and only 5120 samples are run, far short of the 28 800 samples
    // of a 600 ms echo, so the echo is still held in the delay line when the pedal is switched
    // off.
    board.run (impulse (20 * kBlock, 0, 0.8f));

    board.params.aquaOn = 0.0f;
    const std::vector<float> silence (200 * kBlock, 0.0f);
    // 51 200 samples while off, longer than the delay, come out as exact silence, so the held echo
    // is not played during that time.
    EXPECT_EQ (board.run (silence), silence);

    board.params.aquaOn = 1.0f;
    const auto replay = board.run (silence);
    // Switched back on, the echo still appears above 0.01, so the delay memory was kept across the
    // off period.
    EXPECT_GT (peakOf (replay.data(), (int) replay.size()), 0.01f);
}

TEST (FrontPedals, NoiseGateUsesTheKnob)
{
    const std::vector<float> hum ((size_t) kRate, 0.001f); // -60 dB
    ChainParameters p;
    p.noiseGate = 1.0f;
    FrontBoard gated { p };
    // With the gate knob at 1 the last sample must fall below 1e-6; at 0.001 the hum must pass bit
    // for bit.
    EXPECT_LT (std::abs (gated.run (hum).back()), 1.0e-6f);

    p.noiseGate = 0.001f;
    FrontBoard open { p };
    EXPECT_EQ (open.run (hum), hum);
}

// The expander listens to the pre-gate input and takes its threshold from the setting.
TEST (FrontPedals, ExpanderFollowsThePreGateInputAndTheThresholdSetting)
{
    const std::vector<float> hiss ((size_t) kRate, 0.1f);
    const struct
    {
        float inputLevel, thresholdDb;
        double expectedGainDb;
    } cases[] = {
        { 0.0f, -50.0f, -20.0 },
        { 0.05f, -50.0f, 0.0 },
        { 0.000316f, -80.0f, -5.0 }, // -70 dB input against -60 dB (the clamped -80)
    };
    // A silent detector gives the -20 dB floor; 0.05 (about -26 dB) is above the -50 dB threshold
    // and leaves 0 dB; the third case, 10 dB under its threshold, expects -5 dB, each read from
    // the last sample relative to 0.1.
    for (const auto& c : cases)
    {
        FrontBoard board { ChainParameters {} };
        board.expanderThresholdDb = c.thresholdDb;
        const auto out = board.runExpander (hiss, std::vector<float> (hiss.size(), c.inputLevel));
        EXPECT_NEAR (toDb (out.back() / 0.1), c.expectedGainDb, 0.02) << c.inputLevel << " " << c.thresholdDb;
    }
}

TEST (FrontPedals, ResetExpanderReopensBeforeTheNextBlock)
{
    FrontBoard board { ChainParameters {} };
    const std::vector<float> hiss ((size_t) kRate, 0.1f), silent ((size_t) kRate, 0.0f);
    // A second of silent detector input closes the expander to its -20 dB floor, an output of
    // 0.01.
    board.runExpander (hiss, silent);

    const std::vector<float> oneBlock (kBlock, 0.1f), silentBlock (kBlock, 0.0f);
    // After the reset, the first sample of the next block is back near 0.1; a single closing step
    // from 0 dB is only about -0.005 dB.
    board.pedals.resetExpander();
    EXPECT_NEAR (board.runExpander (oneBlock, silentBlock).front(), 0.1f, 1.0e-3f);
    // From 0 dB it closes towards -20 dB with the 80 ms (3840-sample) closing time.
    const double closedAfter257 = -20.0 * (1.0 - std::pow (std::exp (-1.0 / 3840.0), 257.0));
    // The second block's first sample is the 257th closing step since the reset: 257/3840 ≈
    // 0.0669, e to minus that ≈ 0.935, so the gain is -20 · 0.065 ≈ -1.29 dB.
    EXPECT_NEAR (toDb (board.runExpander (oneBlock, silentBlock).front() / 0.1), closedAfter257, 0.01);

    FrontBoard unreset { ChainParameters {} };
    unreset.runExpander (hiss, silent);
    // Without the reset the expander stays closed at 0.01 into the next block.
    EXPECT_NEAR (unreset.runExpander (oneBlock, silentBlock).front(), 0.01f, 1.0e-4f);
}

// One non-finite sample from the interface must not stick in the pedals' memories: the board
// treats it as silence and carries on as if a 0 had been played.
TEST (FrontPedals, NonFiniteInputIsTreatedAsSilence)
{
    ChainParameters allOn;
    allOn.compOn = allOn.katanaOn = allOn.bbOn = allOn.klonOn = allOn.aquaOn = 1.0f;
    allOn.noiseGate = 0.5f;
    FrontBoard poisoned { allOn }, clean { allOn };

    auto input = guitar (40 * kBlock);
    auto withZero = input;
    input[1000] = std::numeric_limits<float>::quiet_NaN();
    input[3000] = std::numeric_limits<float>::infinity();
    withZero[1000] = withZero[3000] = 0.0f;
    // The board given NaN and infinity must match, bit for bit over 40 blocks, the board given
    // zeros at the same places.
    EXPECT_EQ (poisoned.run (input), clean.run (withZero));
}

TEST (FrontPedals, NonFiniteDetectorSampleDoesNotStickInTheExpander)
{
    FrontBoard board { ChainParameters {} };
    const std::vector<float> hiss ((size_t) kRate, 0.1f);
    std::vector<float> loudInput ((size_t) kRate, 0.05f);
    loudInput[100] = std::numeric_limits<float>::quiet_NaN();
    const auto out = board.runExpander (hiss, loudInput);
    // The detector sits at 0.05, above the threshold, apart from one NaN; a last sample of exactly
    // 0.1 means the gain is back at 0 dB.
    EXPECT_FLOAT_EQ (out.back(), 0.1f);
}
