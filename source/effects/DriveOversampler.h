#pragma once

// Runs a drive pedal's per-sample chain at twice the host rate: one channel, one 2x stage of
// half-band polyphase IIR filters at maximum quality, built for the chain's block capacity.

#include <memory>

#include <juce_dsp/juce_dsp.h>

namespace rigforge
{
class DriveOversampler
{
public:
    static constexpr int kFactor = 2;

    /** Builds a new oversampler for blocks of up to `capacity` samples (not on the audio thread). */
    void prepare (int capacity);
    void reset() noexcept;

    bool isPrepared() const noexcept { return oversampling != nullptr; }
    int capacity() const noexcept { return maximumBlock; }

    /** Upsamples `samples`, runs `chain (upsampled, 2·numSamples)` and downsamples the result back
        into `samples`. Blocks longer than the capacity, or an unprepared oversampler, leave the
        samples as they are. */
    template <typename Chain>
    void process (float* samples, int numSamples, Chain&& chain) noexcept
    {
        if (oversampling == nullptr || numSamples <= 0 || numSamples > maximumBlock)
            return;
        juce::dsp::AudioBlock<float> block (&samples, 1, (size_t) numSamples);
        auto upsampled = oversampling->processSamplesUp (block);
        chain (upsampled.getChannelPointer (0), (int) upsampled.getNumSamples());
        oversampling->processSamplesDown (block);
    }

private:
    std::unique_ptr<juce::dsp::Oversampling<float>> oversampling;
    int maximumBlock = 0;
};
} // namespace rigforge
