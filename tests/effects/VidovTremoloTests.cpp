#include <gtest/gtest.h>

#include "effects/VidovTremolo.h"
#include "support/Signals.h"

using namespace rigforge;

namespace
{
constexpr double kRate = 48000.0;

/** The gain the tremolo applies to a constant 1 on both sides. */
std::vector<float> gainTrace (VidovTremolo& tremolo, const VidovTremolo::Settings& settings, int length)
{
    std::vector<float> left ((size_t) length, 1.0f), right ((size_t) length, 1.0f);
    for (int start = 0; start < length; start += 128)
        tremolo.process (left.data() + start, right.data() + start, std::min (128, length - start), settings);
    EXPECT_EQ (left, right);
    return left;
}
} // namespace

TEST (VidovTremolo, EachShapeSwingsTheGainOverItsRange)
{
    struct Case
    {
        float mode, intensity;
        double low, high;
    };
    // Photocell 1 − I/2·(s + 1); Harmonic 1 − I/2·max(s + 0.3, 0); Tube 1 − 2I·|u − 0.5|.
    const Case cases[] = {
        { 0.0f, 1.0f, 0.0, 1.0 }, { 0.0f, 0.5f, 0.5, 1.0 },   { 1.0f, 1.0f, 0.35, 1.0 },
        { 1.0f, 0.5f, 0.675, 1.0 }, { 2.0f, 1.0f, 0.0, 1.0 }, { 2.0f, 0.4f, 0.6, 1.0 },
        { 2.9f, 1.0f, 0.0, 1.0 },  { 7.0f, 1.0f, 0.0, 1.0 }, // truncated, then clamped to "Tube"
    };
    for (const auto& c : cases)
    {
        VidovTremolo tremolo;
        tremolo.prepare (kRate);
        const auto trace = gainTrace (tremolo, { true, c.intensity, 1.0f, c.mode }, (int) kRate * 2);
        const auto settled = std::vector<float> (trace.begin() + (int) kRate / 10, trace.end());
        EXPECT_NEAR (*std::min_element (settled.begin(), settled.end()), c.low, 2.0e-3) << "mode " << c.mode;
        EXPECT_NEAR (*std::max_element (settled.begin(), settled.end()), c.high, 2.0e-3) << "mode " << c.mode;
    }
}

TEST (VidovTremolo, TubeIsATriangleAtTheRateKnobsFrequency)
{
    VidovTremolo tremolo;
    tremolo.prepare (kRate);
    const auto trace = gainTrace (tremolo, { true, 1.0f, 0.0f, 2.0f }, (int) kRate * 8); // 0.5 Hz
    int corners = 0;
    for (size_t i = (size_t) kRate / 2; i + 1 < trace.size(); ++i)
        if (std::abs (trace[i + 1] - 2.0f * trace[i] + trace[i - 1]) > 1.0e-5f)
            ++corners;
    // From 0.5 s to 8 s at 0.5 Hz: a peak or a trough every second, each bending over one or
    // two samples; everywhere else the gain moves in straight lines.
    EXPECT_GE (corners, 7);
    EXPECT_LE (corners, 14);
}

TEST (VidovTremolo, SwitchingOffGlidesTheDepthOutThenPassesTheSignal)
{
    VidovTremolo tremolo;
    tremolo.prepare (kRate);
    gainTrace (tremolo, { true, 1.0f, 0.5f, 0.0f }, (int) kRate);
    ASSERT_NEAR (tremolo.depth(), 1.0, 1.0e-9);

    // One 5 ms time constant after the switch the depth is down to 1/e.
    const VidovTremolo::Settings off { false, 1.0f, 0.5f, 0.0f };
    gainTrace (tremolo, off, 240);
    EXPECT_NEAR (tremolo.depth(), std::exp (-1.0), 2.0e-3);

    // Once the depth is negligible, the signal passes untouched.
    gainTrace (tremolo, off, 4800);
    const auto input = rigforge::test::whiteNoise (1024, 9);
    auto left = input, right = input;
    tremolo.process (left.data(), right.data(), 1024, off);
    EXPECT_EQ (left, input);
    EXPECT_EQ (right, input);
}
