#include <gtest/gtest.h>

#include "effects/NoiseGate.h"
#include "support/Signals.h"

using rigforge::NoiseGate;

namespace
{
constexpr double kRate = 48000.0;

float fromDb (double dB) { return (float) std::pow (10.0, dB / 20.0); }

/** Gates a constant level (whose envelope is exactly that level) for two seconds and returns
    the gain the gate settled on. */
float settledGainForLevel (double levelDb, float amount)
{
    NoiseGate gate;
    gate.prepare (kRate);
    std::vector<float> block ((size_t) kRate * 2, fromDb (levelDb));
    gate.process (block.data(), (int) block.size(), amount);
    return block.back() / fromDb (levelDb);
}
} // namespace

TEST (NoiseGate, ThresholdRunsFromMinus72ToMinus34AndClampsTheKnob)
{
    EXPECT_FLOAT_EQ (NoiseGate::thresholdDb (0.0f), -72.0f);
    EXPECT_FLOAT_EQ (NoiseGate::thresholdDb (0.5f), -53.0f);
    EXPECT_FLOAT_EQ (NoiseGate::thresholdDb (1.0f), -34.0f);
    EXPECT_FLOAT_EQ (NoiseGate::thresholdDb (3.0f), -34.0f);
    EXPECT_FLOAT_EQ (NoiseGate::thresholdDb (-1.0f), -72.0f);
}

// At k = 1 the gate is fully open above -34 dB, closed below -48 dB, and opens linearly in
// between: the settled gain is (L + 48) / 14.
TEST (NoiseGate, SettledGainAtFullKnobFollowsTheOpeningRange)
{
    const struct
    {
        double levelDb;
        float expectedGain;
    } cases[] = {
        { -20.0, 1.0f }, { -33.5, 1.0f }, { -41.0, 0.5f }, { -45.0, 3.0f / 14.0f },
        { -47.0, 1.0f / 14.0f }, { -48.5, 0.0f }, { -70.0, 0.0f },
    };
    for (const auto& c : cases)
        EXPECT_NEAR (settledGainForLevel (c.levelDb, 1.0f), c.expectedGain, 1.0e-3f) << c.levelDb << " dB";
}

TEST (NoiseGate, KnobValueAboveOneActsAsOne)
{
    EXPECT_NEAR (settledGainForLevel (-41.0, 4.0f), 0.5f, 1.0e-3f);
}

TEST (NoiseGate, KnobAtOrBelowTheMinimumLeavesSignalAndStateUntouched)
{
    NoiseGate gate, twin;
    gate.prepare (kRate);
    twin.prepare (kRate);

    // Close both gates on a quiet hum.
    std::vector<float> quiet ((size_t) kRate, fromDb (-70.0));
    auto quietCopy = quiet;
    gate.process (quiet.data(), (int) quiet.size(), 1.0f);
    twin.process (quietCopy.data(), (int) quietCopy.size(), 1.0f);
    ASSERT_LT (gate.currentGain(), 1.0e-3f);

    // With the knob at 0.001, a loud note passes untouched and the closed gate stays closed.
    const auto note = rigforge::test::sine (220.0, kRate, 4800, 0.5f);
    for (float amount : { 0.001f, 0.0f })
    {
        auto processed = note;
        gate.process (processed.data(), (int) processed.size(), amount);
        EXPECT_EQ (processed, note);
    }

    // Both gates continue identically, as if the untouched blocks never happened.
    auto a = note, b = note;
    gate.process (a.data(), (int) a.size(), 1.0f);
    twin.process (b.data(), (int) b.size(), 1.0f);
    EXPECT_EQ (a, b);
}

TEST (NoiseGate, LowerKnobLetsQuieterSignalsThrough)
{
    // -60 dB is below the opening range at k = 1 but above the threshold at k = 0.1 (-68.2 dB).
    EXPECT_NEAR (settledGainForLevel (-60.0, 1.0f), 0.0f, 1.0e-3f);
    EXPECT_NEAR (settledGainForLevel (-60.0, 0.1f), 1.0f, 1.0e-3f);
}
