#include <gtest/gtest.h>

#include "effects/Chorus.h"
#include "support/Signals.h"

using namespace rigforge;
using namespace rigforge::test;

namespace
{
constexpr double kRate = 48000.0;

void runChorus (Chorus& chorus, std::vector<float>& left, std::vector<float>& right, const Chorus::Settings& settings, int block = 256)
{
    for (int start = 0; start < (int) left.size(); start += block)
        chorus.process (left.data() + start, right.data() + start, std::min (block, (int) left.size() - start), settings);
}

double triangle (double z) { return 1.0 - std::abs (2.0 * z - 1.0); }

/** Centre of mass of |x| over [from, from + count). */
double centroid (const std::vector<float>& x, int from, int count)
{
    double weighted = 0.0, total = 0.0;
    for (int n = from; n < from + count; ++n)
    {
        weighted += n * (double) x[(size_t) n];
        total += x[(size_t) n];
    }
    return weighted / total;
}
} // namespace

TEST (Chorus, RightSideIsModulatedAQuarterCycleAfterTheLeft)
{
    // Impulses spread over one LFO cycle (slowest rate, 0.15 Hz). Each comes back on each side
    // after that side's delay, smeared by the 3.5 kHz one-pole, whose own centre of mass is
    // (1 − c)/c samples late. Linear interpolation keeps the centre at the fractional delay.
    const Chorus::Settings settings { true, 0.0f, 1.0f };
    const double rateHz = 0.15, depth = 0.0045 * kRate, base = 0.0075 * kRate;
    const double c = 1.0 - std::exp (-2.0 * kPi * 3500.0 / kRate);
    const double smear = (1.0 - c) / c;
    const int spacing = 40000, first = 5000, count = 8;

    std::vector<float> input ((size_t) (first + spacing * count), 0.0f);
    for (int k = 0; k < count; ++k)
        input[(size_t) (first + k * spacing)] = 1.0f;

    Chorus chorus;
    chorus.prepare (kRate);
    auto left = input, right = input;
    runChorus (chorus, left, right, settings);

    const float dry = std::sqrt (0.5f);
    for (int k = 0; k < count; ++k)
    {
        const int t0 = first + k * spacing;
        EXPECT_FLOAT_EQ (left[(size_t) t0], dry) << "half the power stays dry";
        left[(size_t) t0] = right[(size_t) t0] = 0.0f; // what is left is the wet copy

        const double arrivalLeft = centroid (left, t0, 2000) - smear;
        const double arrivalRight = centroid (right, t0, 2000) - smear;
        // The LFO's position (in cycles) when each side read the impulse back.
        const double uLeft = std::fmod (arrivalLeft * rateHz / kRate, 1.0);
        const double uRight = std::fmod (arrivalRight * rateHz / kRate, 1.0);
        EXPECT_NEAR (arrivalLeft - t0, triangle (uLeft) * depth + base, 0.05) << "impulse " << k;
        EXPECT_NEAR (arrivalRight - t0, triangle (std::fmod (uRight + 0.25, 1.0)) * depth + base, 0.05) << "impulse " << k;
    }
}

TEST (Chorus, SwitchedOffItClearsOnceAndStartsAgainFromSilence)
{
    const Chorus::Settings on { true, 0.6f, 0.7f };
    const Chorus::Settings off { false, 0.6f, 0.7f };

    Chorus chorus;
    chorus.prepare (kRate);
    auto left = whiteNoise (24000, 1), right = whiteNoise (24000, 2);
    runChorus (chorus, left, right, on);
    EXPECT_FALSE (chorus.isCleared());

    // Fading out over 5 ms still colours the signal; after that the lines are cleared.
    auto fadingLeft = whiteNoise (512, 3), fadingRight = fadingLeft;
    const auto fadingInput = fadingLeft;
    runChorus (chorus, fadingLeft, fadingRight, off);
    EXPECT_NE (fadingLeft, fadingInput);
    auto idleLeft = whiteNoise (512, 4), idleRight = idleLeft;
    const auto idleInput = idleLeft;
    runChorus (chorus, idleLeft, idleRight, off);
    EXPECT_TRUE (chorus.isCleared());
    EXPECT_EQ (idleLeft, idleInput);

    // On again: exactly like a chorus that was never used.
    Chorus fresh;
    fresh.prepare (kRate);
    auto againLeft = pluckedString (196.0, kRate, 9600), againRight = againLeft;
    auto freshLeft = againLeft, freshRight = againLeft;
    runChorus (chorus, againLeft, againRight, on);
    runChorus (fresh, freshLeft, freshRight, on);
    EXPECT_EQ (againLeft, freshLeft);
    EXPECT_EQ (againRight, freshRight);
}
