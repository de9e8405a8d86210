/*
 * Checks the tone-switch stage against expectations written out by hand. Each table row pairs a
 * setting with the drive, mix, gain and filter values it should produce. expectedResponse turns
 * those values into a small-signal transfer built from cookbook filters, and the first test
 * compares it in dB with the measured left-channel response at eight frequencies. The other tests
 * check that tanh bounds loud input, that both channels stay identical, and that with everything
 * off the signal passes bit for bit.
 */
#include <gtest/gtest.h>

#include "CookbookReference.h"
#include "effects/ToneSwitches.h"

using namespace rigforge;
using namespace rigforge::test;

namespace
{
/** What a setting should do, written out by hand: drive, mix and output gain, the four filters'
    gains, the high shelf's frequency and the low-pass cut-off. */
struct Expected
{
    double drive, mix, gain, lowShelfDb, bell360Db, bell2850Db, highShelfHz, highShelfDb, lowPassHz;
};

struct ToneCase
{
    const char* name;
    ToneSwitches::Settings settings;
    double sampleRate;
    Expected expected;
};

// The rows combine by adding offsets: "all" at half sweeten has drive 1.22 + 0.5·(2.35 − 1) =
// 1.895 and gain divisor 1 + 0.18 + 0.1 + 0.5·0.46 = 1.51. The last row expects bright's 12800 Hz
// cut-off held at 0.45·22050 = 9922.5 Hz.
const ToneCase toneCases[] = {
    { "deep", { 0.0f, true, false }, 48000.0, { 1.22, 0.48, 1.0 / 1.18, 4.2, 1.6, 0.0, 5200.0, 0.0, 9200.0 } },
    { "bright", { 0.0f, false, true }, 48000.0, { 1.0, 0.48, 1.0 / 1.1, 0.0, 0.0, -0.45, 3800.0, 3.2, 12800.0 } },
    { "sweeten", { 1.0f, false, false }, 48000.0, { 2.35, 0.78, 1.0 / 1.46, 1.8, 2.6, -1.05, 5200.0, 1.35, 9900.0 } },
    { "all", { 0.5f, true, true }, 48000.0, { 1.895, 0.63, 1.0 / 1.51, 5.1, 2.9, -0.975, 3800.0, 3.875, 13150.0 } },
    { "bright at 22.05 kHz", { 0.0f, false, true }, 22050.0, { 1.0, 0.48, 1.0 / 1.1, 0.0, 0.0, -0.45, 3800.0, 3.2, 0.45 * 22050.0 } },
};

/** Small-signal response: tanh(drive·y) ≈ drive·y, so the stage is
    ((1 − mix) + mix·drive·lowpass·filters)·gain. */
Complex expectedResponse (const Expected& e, double f, double fs)
{
    // Shelves use Q 0.707, the two bells 0.82 and 0.9.
    auto shelfAlpha = [&] (double f0) { return alphaForQ (cookbookW (f0, fs), 0.707); };
    const auto lowShelf = cookbookLowShelf (fs, 175.0, e.lowShelfDb, shelfAlpha (175.0));
    const auto bell360 = cookbookPeaking (fs, 360.0, e.bell360Db, alphaForQ (cookbookW (360.0, fs), 0.82));
    const auto bell2850 = cookbookPeaking (fs, 2850.0, e.bell2850Db, alphaForQ (cookbookW (2850.0, fs), 0.9));
    const auto highShelf = cookbookHighShelf (fs, e.highShelfHz, e.highShelfDb, shelfAlpha (e.highShelfHz));
    const Complex filters = lowShelf.at (f, fs) * bell360.at (f, fs) * bell2850.at (f, fs) * highShelf.at (f, fs);
    // One-pole coefficient exp(−2π·fc/fs), matching the unit's low-pass.
    const Complex lowPass = onePoleLowPass (std::exp (-2.0 * kPi * e.lowPassHz / fs), f, fs);
    return ((1.0 - e.mix) + e.mix * e.drive * lowPass * filters) * e.gain;
}
} // namespace

TEST (ToneSwitches, SmallSignalResponseMatchesTheVoicing)
{
    for (const auto& c : toneCases)
    {
        for (double f : { 80.0, 175.0, 360.0, 1000.0, 2850.0, 3800.0, 5200.0, 9000.0 })
        {
            ToneSwitches tone;
            tone.prepare (c.sampleRate);
            std::vector<float> right (256);
            // Right is refilled with the same input each call, so only the left output is
            // measured.
            auto leftSide = [&] (float* x, int n) {
                std::copy (x, x + n, right.begin());
                tone.process (x, right.data(), n, c.settings);
            };
            // An amplitude of 1e-4 keeps tanh in its linear range.
            const auto measured = measureResponse (leftSide, f, c.sampleRate, 1.0e-4f);
            const auto expected = expectedResponse (c.expected, f, c.sampleRate);
            EXPECT_NEAR (toDb (std::abs (measured)), toDb (std::abs (expected)), 0.02) << c.name << " at " << f << " Hz";
        }
    }
}

TEST (ToneSwitches, LoudSignalsSaturate)
{
    // The filtered path goes through tanh, so its share can never exceed mix·gain.
    ToneSwitches tone;
    tone.prepare (48000.0);
    auto left = sine (200.0, 48000.0, 48000, 4.0f);
    auto right = left;
    const ToneSwitches::Settings deep { 0.0f, true, false };
    tone.process (left.data(), right.data(), (int) left.size(), deep);
    // Dry share (1 − 0.48)·4 plus at most 0.48 from tanh, over gain 1.18, is about 2.17.
    const double bound = ((1.0 - 0.48) * 4.0 + 0.48) / 1.18;
    EXPECT_LE (peakOf (left.data(), 48000), bound + 1.0e-4);
    EXPECT_GT (peakOf (left.data(), 48000), 0.9 * bound);
    // Both channels got the same input, so they must match exactly.
    EXPECT_EQ (left, right);
}

TEST (ToneSwitches, AllOffLeavesTheSignalAlone)
{
    ToneSwitches tone;
    tone.prepare (48000.0);
    const auto input = whiteNoise (2048, 4);
    auto left = input, right = input;
    tone.process (left.data(), right.data(), 2048, { 0.0f, false, false });
    EXPECT_EQ (left, input);
    EXPECT_EQ (right, input);
}
