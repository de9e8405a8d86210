/*
 * Checks the delay's timing, fractional reads, clamping, feedback, repeat filtering and
 * equal-power mix. RepeatFilters recomputes from the sample rate the coefficients of the high-pass
 * and 9 kHz low-pass that each echo passes through, so tests can predict exact output samples.
 * echoOfImpulse runs an impulse through process in place, in 512-sample blocks. Every delay is
 * prepared with its rate before processing.
 */
#include <gtest/gtest.h>

#include "PedalResponse.h"
#include "effects/AquaPussDelay.h"

using rigforge::AquaPussDelay;
using namespace rigforge::test;

namespace
{
struct RepeatFilters
{
    double highPassFactor, lowPassPole;

    // highPassFactor is RC/(T + RC) with RC = 0.00093620556 s, i.e. 1/(2π·170 Hz), and T = 1/rate;
    // at 48 kHz that is about 0.978. lowPassPole is e^(−2π·9000/rate).
    explicit RepeatFilters (int rate)
        : highPassFactor (0.00093620556 / (1.0 / rate + 0.00093620556)),
          lowPassPole (std::exp (-2.0 * kPi * 9000.0 / rate))
    {
    }
};

// The returned vector is the output, because process works in place; the last block is shortened,
// so length need not be a multiple of 512.
std::vector<float> echoOfImpulse (AquaPussDelay& delay, int length, float knob, float feedback)
{
    auto signal = impulse (length);
    for (int start = 0; start < length; start += 512)
        delay.process (signal.data() + start, std::min (512, length - start), knob, feedback);
    return signal;
}

int firstNonZero (const std::vector<float>& samples)
{
    const auto it = std::find_if (samples.begin(), samples.end(), [] (float x) { return x != 0.0f; });
    // Returns samples.size() if every sample is zero.
    return (int) (it - samples.begin());
}
} // namespace

// The first echo arrives exactly D samples later and is already filtered: its first sample is
// the high-pass factor times (1 − the low-pass pole).
TEST (AquaPussDelay, EchoArrivesAfter20To600Milliseconds)
{
    const struct
    {
        int rate;
        float knob;
        // The delay is (20 + 580·knob) ms in samples: 0.02·48000 = 960, 0.6·48000 = 28800, and 882
        // and 26460 at 44.1 kHz.
        int expectedDelay;
    } cases[] = {
        { 48000, 0.0f, 960 }, { 48000, 1.0f, 28800 }, { 44100, 0.0f, 882 }, { 44100, 1.0f, 26460 },
    };
    for (const auto& c : cases)
    {
        AquaPussDelay delay;
        delay.prepare (c.rate);
        // Feedback 0 leaves only the first echo; the 100 extra samples leave room past its
        // arrival.
        const auto wet = echoOfImpulse (delay, c.expectedDelay + 100, c.knob, 0.0f);
        const RepeatFilters filters (c.rate);
        EXPECT_EQ (firstNonZero (wet), c.expectedDelay) << c.rate << " Hz, knob " << c.knob;
        // An impulse entering the high-pass comes out as highPassFactor, and the one-pole low-pass
        // passes (1 − pole) of that on its first sample.
        EXPECT_NEAR (wet[(size_t) c.expectedDelay], filters.highPassFactor * (1.0 - filters.lowPassPole), 1.0e-6);
    }
}

// A delay of 960.5 samples reads halfway between the newest two samples: the raw reads are
// 0.5 and 0.5, so the second filtered sample only shows the filters' memories.
TEST (AquaPussDelay, FractionalDelayInterpolatesTowardsTheOlderSample)
{
    AquaPussDelay delay;
    delay.prepare (48000);
    const float knob = 0.5f / 27840.0f; // (20 + 580·knob) ms = 960.5 samples at 48 kHz
    const double d = delay.delaySamples (knob);
    ASSERT_NEAR (d, 960.5, 1.0e-3);
    // About 0.5: the weight the read gives to the older sample.
    const double fraction = d - 960.0;

    const auto wet = echoOfImpulse (delay, 1000, knob, 0.0f);
    const RepeatFilters f (48000);
    const double h0 = f.highPassFactor * (1.0 - fraction);
    const double l0 = (1.0 - f.lowPassPole) * h0;
    // y = (y₋₁ + x − x₋₁)·a with x = fraction and x₋₁ = 1 − fraction; at fraction 0.5 the input
    // difference is zero, so only h0 carries over.
    const double h1 = (h0 + fraction - (1.0 - fraction)) * f.highPassFactor;
    EXPECT_NEAR (wet[960], l0, 1.0e-6);
    EXPECT_NEAR (wet[961], (1.0 - f.lowPassPole) * h1 + f.lowPassPole * l0, 1.0e-6);
}

TEST (AquaPussDelay, DelayIsClampedToTheLine)
{
    AquaPussDelay delay;
    delay.prepare (48000);
    // 31200 samples is 0.65 s at 48 kHz. A knob of 5 asks for 2.92 s, so the delay is clamped to
    // lineLength − 1; a negative knob is clamped up to 1 sample.
    EXPECT_EQ (delay.lineLength(), 31200);
    EXPECT_DOUBLE_EQ (delay.delaySamples (5.0f), 31199.0);
    EXPECT_DOUBLE_EQ (delay.delaySamples (-1.0f), 1.0);
}

TEST (AquaPussDelay, FeedbackAbove08ActsAs08AndBelowZeroAsZero)
{
    const int length = 960 * 6;
    AquaPussDelay clampedHigh, atMaximum, negative, none;
    for (auto* d : { &clampedHigh, &atMaximum, &negative, &none })
        d->prepare (48000);
    EXPECT_EQ (echoOfImpulse (clampedHigh, length, 0.0f, 5.0f), echoOfImpulse (atMaximum, length, 0.0f, 0.8f));
    const auto withoutRepeats = echoOfImpulse (negative, length, 0.0f, -1.0f);
    EXPECT_EQ (withoutRepeats, echoOfImpulse (none, length, 0.0f, 0.0f));
    // Window 1920–2879 is where a second repeat would land; with no feedback it must stay under a
    // thousandth of the first echo's peak.
    EXPECT_LT (peakOf (withoutRepeats.data() + 1920, 960), 1.0e-3f * peakOf (withoutRepeats.data() + 960, 960));
}

TEST (AquaPussDelay, RepeatsDieAwayAtFullFeedback)
{
    AquaPussDelay delay;
    delay.prepare (48000);
    const auto wet = echoOfImpulse (delay, 960 * 12, 0.0f, 0.8f);
    // Each 960-sample window is one delay period at knob 0, so it holds exactly one repeat.
    float previous = peakOf (wet.data() + 960, 960);
    for (int repeat = 2; repeat < 12; ++repeat)
    {
        const float peak = peakOf (wet.data() + 960 * repeat, 960);
        EXPECT_LT (peak, previous) << "repeat " << repeat;
        previous = peak;
    }
}

// Without feedback the echo is the input through the 170 Hz high-pass and 9 kHz low-pass.
TEST (AquaPussDelay, EchoResponseIsTheRepeatFilters)
{
    for (double hz : { 50.0, 1000.0, 12000.0 })
    {
        AquaPussDelay delay;
        delay.prepare (48000);
        const RepeatFilters f (48000);
        // Without feedback the delay length does not change the steady sine gain, so only the
        // filters' magnitudes show.
        const double measured = measuredSineGain ([&] (float* s, int n) { delay.process (s, n, 0.3f, 0.0f); }, hz, 48000.0, 0.5f);
        const double expected = std::abs (rcHighPass (f.highPassFactor, hz, 48000.0) * onePoleLowPass (f.lowPassPole, hz, 48000.0));
        EXPECT_NEAR (toDb (measured), toDb (expected), 0.01) << hz << " Hz";
    }
}

TEST (AquaPussDelay, EqualPowerMixFoldsInTheFade)
{
    const struct
    {
        float mix, fade;
        double theta;
    } cases[] = {
        { 0.0f, 1.0f, 0.0 }, { 1.0f, 1.0f, kPi / 2.0 }, { 0.5f, 1.0f, kPi / 4.0 }, { 1.0f, 0.5f, kPi / 4.0 }, { 0.35f, 0.0f, 0.0 },
    };
    for (const auto& c : cases)
    {
        float dry[] = { 1.0f }, silentWet[] = { 0.0f };
        float silentDry[] = { 0.0f }, wet[] = { 1.0f };
        // Feeding dry alone and then wet alone reads the dry weight, cos θ, and the wet weight,
        // sin θ, from the single sample. Here θ = mix·fade·π/2: mix 1 at fade 0.5 gives the same
        // π/4 as mix 0.5 at fade 1.
        AquaPussDelay::mix (dry, silentWet, &c.fade, 1, c.mix);
        AquaPussDelay::mix (silentDry, wet, &c.fade, 1, c.mix);
        EXPECT_NEAR (dry[0], std::cos (c.theta), 1.0e-6) << c.mix << " " << c.fade;
        EXPECT_NEAR (silentDry[0], std::sin (c.theta), 1.0e-6) << c.mix << " " << c.fade;
    }
}
