#include <gtest/gtest.h>

#include <juce_dsp/juce_dsp.h>

#include "effects/DriveOversampler.h"
#include "support/InstructionSetLevels.h"
#include "support/Signals.h"

using rigforge::DriveOversampler;
using namespace rigforge::test;

namespace
{
constexpr int kCapacity = 256;

/** A nonlinear chain at the doubled rate, so the downsampler sees images to remove. */
void shape (float* samples, int numSamples)
{
    for (int i = 0; i < numSamples; ++i)
        samples[i] = samples[i] - 0.3f * samples[i] * samples[i] * samples[i];
}

/** The largest difference between two signals of the same length. */
float largestDifference (const std::vector<float>& a, const std::vector<float>& b)
{
    float worst = 0.0f;
    for (size_t i = 0; i < a.size(); ++i)
        worst = std::max (worst, std::abs (a[i] - b[i]));
    return worst;
}
} // namespace

// The pedals' oversampler is JUCE's 2x half-band polyphase IIR stage at maximum quality, written
// out for speed: it must give what juce::dsp::Oversampling itself gives, on the way up and on the
// way down, over blocks of every length up to the capacity and across many blocks of memory.
// At the baseline level it runs JUCE's arithmetic exactly; the copy compiled for FMA rounds each
// multiply-add once instead of twice, and stays within a few units of the last place.
class DriveOversamplerAtEachLevel : public ::testing::TestWithParam<nam::isa::Level>
{
};

TEST_P (DriveOversamplerAtEachLevel, GivesWhatJuceOversamplingGives)
{
    if (! nam::isa::cpuSupports (GetParam()))
        GTEST_SKIP() << "this CPU lacks " << nam::isa::levelName (GetParam());
    const ScopedLevel level (GetParam());
    const bool exact = GetParam() == nam::isa::Level::baseline;
    juce::dsp::Oversampling<float> juceOversampler (1, 1, juce::dsp::Oversampling<float>::filterHalfBandPolyphaseIIR, true, false);
    juceOversampler.initProcessing (kCapacity);
    DriveOversampler ours;
    ours.prepare (kCapacity);

    const auto input = whiteNoise (48000, 5, 0.8f);
    auto expected = input;
    auto actual = input;
    const int blockSizes[] = { 64, 1, 256, 17, 128, 3, 200, 255 };
    int block = 0;
    for (int start = 0; start < (int) input.size(); ++block)
    {
        const int n = std::min (blockSizes[block % 8], (int) input.size() - start);
        float* expectedBlock = expected.data() + start;
        juce::dsp::AudioBlock<float> audioBlock (&expectedBlock, 1, (size_t) n);
        auto juceUp = juceOversampler.processSamplesUp (audioBlock);
        std::vector<float> juceUpsampled (juceUp.getChannelPointer (0), juceUp.getChannelPointer (0) + 2 * n);
        shape (juceUp.getChannelPointer (0), 2 * n);
        juceOversampler.processSamplesDown (audioBlock);

        std::vector<float> ourUpsampled;
        ours.process (actual.data() + start, n, [&] (float* up, int length) {
            ourUpsampled.assign (up, up + length);
            shape (up, length);
        });
        if (exact)
            ASSERT_EQ (ourUpsampled, juceUpsampled) << "block " << block;
        else
            ASSERT_LT (largestDifference (ourUpsampled, juceUpsampled), 1e-5f) << "block " << block;
        start += n;
    }
    if (exact)
        ASSERT_EQ (actual, expected);
    else
        ASSERT_LT (largestDifference (actual, expected), 1e-5f);
}

INSTANTIATE_TEST_SUITE_P (Levels, DriveOversamplerAtEachLevel, ::testing::ValuesIn (nam::isa::allLevels),
                          [] (const auto& level) { return std::string (nam::isa::levelName (level.param)); });

TEST (DriveOversampler, LeavesBlocksLongerThanItsCapacityAlone)
{
    DriveOversampler ours;
    const auto input = whiteNoise (kCapacity + 1, 3);
    auto samples = input;
    bool ran = false;
    ours.process (samples.data(), kCapacity, [&] (float*, int) { ran = true; });
    EXPECT_FALSE (ran) << "not prepared";

    ours.prepare (kCapacity);
    ours.process (samples.data(), kCapacity + 1, [&] (float*, int) { ran = true; });
    EXPECT_FALSE (ran);
    EXPECT_EQ (samples, input);
}
