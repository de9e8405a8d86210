#include <gtest/gtest.h>

#include "effects/VidovReverb.h"
#include "support/Signals.h"

using namespace rigforge;
using namespace rigforge::test;

namespace
{
constexpr double kRate = 48000.0;
constexpr int kCapacity = 4096;

struct Stereo
{
    std::vector<float> left, right;
};

Stereo runReverb (VidovReverb& reverb, const std::vector<float>& input, const VidovReverb::Settings& settings, int block = 512)
{
    Stereo out { input, input };
    for (int start = 0; start < (int) input.size(); start += block)
        reverb.process (out.left.data() + start, out.right.data() + start, std::min (block, (int) input.size() - start), settings);
    return out;
}

/** Runs silence in short blocks until the wet fade has all but reached 1. */
void settleFade (VidovReverb& reverb, const VidovReverb::Settings& settings)
{
    std::vector<float> left (32, 0.0f), right (32, 0.0f);
    while (reverb.wetFade() < 1.0 - 1.0e-9)
        reverb.process (left.data(), right.data(), 32, settings);
}

/** RT60 from the Schroeder decay curve of a stereo impulse response: three times the time the
    curve takes to fall from −5 dB to −25 dB. */
double measureRt60 (const Stereo& response, double fs)
{
    const size_t n = response.left.size();
    std::vector<double> remaining (n + 1, 0.0);
    for (size_t i = n; i-- > 0;)
        remaining[i] = remaining[i + 1] + (double) response.left[i] * response.left[i] + (double) response.right[i] * response.right[i];
    auto timeAt = [&] (double db) {
        const double level = remaining[0] * std::pow (10.0, db / 10.0);
        for (size_t i = 0; i < n; ++i)
            if (remaining[i] <= level)
                return (double) i / fs;
        return (double) n / fs;
    };
    return 3.0 * (timeAt (-25.0) - timeAt (-5.0));
}

double impulseRt60 (float mode, float decay)
{
    const VidovReverb::Settings settings { true, 1.0f, decay, 0.5f, mode };
    VidovReverb reverb;
    reverb.prepare (kRate, kCapacity);
    settleFade (reverb, settings);
    const int length = (int) (kRate * (1.5 * (5.7 * decay + 0.3) + 0.5));
    return measureRt60 (runReverb (reverb, impulse (length), settings), kRate);
}
} // namespace

TEST (VidovReverb, CombAndAllpassLengthsFollowTheSampleRate)
{
    const int left48k[] = { 1557, 1617, 1491, 1422, 1277, 1356, 1188, 1116 };
    const int allpass48k[] = { 225, 341, 441, 556 };
    for (double fs : { 48000.0, 44100.0, 96000.0 })
    {
        VidovReverb reverb;
        reverb.prepare (fs, kCapacity);
        const auto& network = reverb.plateHallNetwork();
        const double factor = fs / 48000.0;
        for (int c = 0; c < 8; ++c)
        {
            EXPECT_EQ (network.combLength (0, c), std::lround (factor * left48k[c])) << fs;
            EXPECT_EQ (network.combLength (1, c), std::lround (factor * (left48k[c] + 23))) << fs;
        }
        for (int a = 0; a < 4; ++a)
        {
            EXPECT_EQ (network.allpassLength (0, a), std::lround (factor * allpass48k[a])) << fs;
            EXPECT_EQ (network.allpassLength (1, a), std::lround (factor * (allpass48k[a] + 5))) << fs;
        }
    }
}

TEST (VidovReverb, MixZeroIsOff)
{
    VidovReverb reverb;
    reverb.prepare (kRate, kCapacity);
    const auto input = pluckedString (110.0, kRate, 48000);
    settleFade (reverb, { true, 1.0f, 0.6f, 0.5f, 0.0f });
    runReverb (reverb, input, { true, 1.0f, 0.6f, 0.5f, 0.0f }); // a tail is ringing

    // From the first block at mix 0 the output is the dry signal, bit for bit, while the fade
    // runs down in the background.
    const auto out = runReverb (reverb, input, { true, 0.0f, 0.6f, 0.5f, 0.0f });
    EXPECT_EQ (out.left, input);
    EXPECT_EQ (out.right, input);
    EXPECT_LT (reverb.wetFade(), 1.0);
}

TEST (VidovReverb, MixOneIsFullyWetInEveryMode)
{
    for (float mode : { 0.0f, 1.0f, 2.0f })
    {
        const VidovReverb::Settings settings { true, 1.0f, 0.5f, 0.5f, mode };
        VidovReverb reverb;
        reverb.prepare (kRate, kCapacity);
        settleFade (reverb, settings);
        const auto out = runReverb (reverb, impulse (48000, 100), settings);
        // Every network is later than one sample, so at the impulse itself only dry could sound.
        EXPECT_LT (std::abs (out.left[100]), 1.0e-6f) << "mode " << mode;
        EXPECT_LT (std::abs (out.right[100]), 1.0e-6f) << "mode " << mode;
        EXPECT_GT (rmsOf (out.left.data(), 48000), 1.0e-4) << "mode " << mode;
        EXPECT_NE (out.left, out.right) << "mode " << mode;
    }
}

TEST (VidovReverb, PlateAndHallDecayInTheTimeTheDecayKnobSets)
{
    // The comb feedbacks lose 60 dB in 0.3 + 5.7·decay seconds.
    struct Case
    {
        float mode, decay;
    };
    for (const auto& c : { Case { 0.0f, 0.25f }, Case { 0.0f, 1.0f }, Case { 1.0f, 0.5f } })
    {
        const double design = 5.7 * c.decay + 0.3;
        EXPECT_NEAR (impulseRt60 (c.mode, c.decay), design, 0.12 * design) << "mode " << c.mode << " decay " << c.decay;
    }
    EXPECT_LT (impulseRt60 (0.0f, 0.0f), 0.6);
}

TEST (VidovReverb, SpringRingsLongerWithMoreDecay)
{
    const double short_ = impulseRt60 (2.0f, 0.0f), middle = impulseRt60 (2.0f, 0.5f), long_ = impulseRt60 (2.0f, 1.0f);
    EXPECT_LT (short_ * 1.15, middle);
    EXPECT_LT (middle * 1.15, long_);
}

TEST (VidovReverb, ChangingModeKeepsTheOtherNetworksState)
{
    // A Plate tail, a detour through Spring, and back: the Plate tail carries on exactly where
    // it stopped, as if the detour had never happened.
    const VidovReverb::Settings plate { true, 1.0f, 0.8f, 0.5f, 0.0f };
    const VidovReverb::Settings spring { true, 1.0f, 0.8f, 0.5f, 2.0f };
    const int tail = 24000, detour = 9600, after = 24000;

    VidovReverb switched, reference;
    for (auto* reverb : { &switched, &reference })
    {
        reverb->prepare (kRate, kCapacity);
        settleFade (*reverb, plate);
        runReverb (*reverb, impulse (tail), plate);
    }
    const auto springOut = runReverb (switched, std::vector<float> ((size_t) detour, 0.0f), spring);
    EXPECT_EQ (peakOf (springOut.left.data(), detour), 0.0f) << "the spring network was silent";

    const auto resumed = runReverb (switched, std::vector<float> ((size_t) after, 0.0f), plate);
    const auto uninterrupted = runReverb (reference, std::vector<float> ((size_t) after, 0.0f), plate);
    const float level = peakOf (uninterrupted.left.data(), after);
    ASSERT_GT (level, 1.0e-4f);
    for (int i = 0; i < after; ++i)
    {
        ASSERT_NEAR (resumed.left[(size_t) i], uninterrupted.left[(size_t) i], 1.0e-6f * level) << i;
        ASSERT_NEAR (resumed.right[(size_t) i], uninterrupted.right[(size_t) i], 1.0e-6f * level) << i;
    }

    // And the spring keeps its own tail when the plate is chosen for a while.
    VidovReverb springFirst;
    springFirst.prepare (kRate, kCapacity);
    settleFade (springFirst, spring);
    runReverb (springFirst, impulse (4800), spring);
    runReverb (springFirst, std::vector<float> ((size_t) detour, 0.0f), plate);
    const auto springAgain = runReverb (springFirst, std::vector<float> (4800, 0.0f), spring);
    EXPECT_GT (rmsOf (springAgain.left.data(), 4800), 1.0e-5);
}

TEST (VidovReverb, FadeMovesOneStepPerSample)
{
    // Switching on: after N samples the fade is 1 − (1 − k)^N with k = 1 − exp(−1 / (0.005·fs)),
    // whatever the block size.
    const double k = 1.0 - std::exp (-1.0 / (0.005 * kRate));
    for (int block : { 1, 32, 512 })
    {
        VidovReverb reverb;
        reverb.prepare (kRate, kCapacity);
        runReverb (reverb, std::vector<float> (512, 0.0f), { true, 0.5f, 0.4f, 0.5f, 0.0f }, block);
        EXPECT_NEAR (reverb.wetFade(), 1.0 - std::pow (1.0 - k, 512), 1.0e-9) << block;
    }
}
