#include <gtest/gtest.h>

#include <juce_dsp/juce_dsp.h>

#include "effects/DriveOversampler.h"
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
} // namespace

// The pedals' oversampler is JUCE's 2x half-band polyphase IIR stage at maximum quality, written
// out for speed: it must give what juce::dsp::Oversampling itself gives, on the way up and on the
// way down, over blocks of every length up to the capacity and across many blocks of memory.
TEST (DriveOversampler, GivesWhatJuceOversamplingGives)
{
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
        ASSERT_EQ (ourUpsampled, juceUpsampled) << "block " << block;
        start += n;
    }
    for (size_t i = 0; i < input.size(); ++i)
        ASSERT_EQ (actual[i], expected[i]) << i;
}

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
