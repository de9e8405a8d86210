#pragma once

// Runs a drive pedal's per-sample chain at twice the host rate: one channel, one 2x stage of
// half-band polyphase IIR filters at maximum quality, built for the chain's block capacity.
//
// The filters are the ones juce::dsp::Oversampling builds for that setting (the same designs from
// juce::dsp::FilterDesign, run with the same arithmetic in the same order), written out here so
// that each cascade's few allpass memories stay in registers for a whole block; JUCE's stage
// keeps them in memory and loops over a run-time count of stages for every sample.

#include <array>
#include <vector>

namespace rigforge
{
class DriveOversampler
{
public:
    static constexpr int kFactor = 2;

    /** Designs the filters and sizes the buffer for blocks of up to `capacity` samples (not on
        the audio thread). */
    void prepare (int capacity);
    void reset() noexcept;

    bool isPrepared() const noexcept { return maximumBlock > 0; }
    int capacity() const noexcept { return maximumBlock; }

    /** Upsamples `samples`, runs `chain (upsampled, 2·numSamples)` and downsamples the result back
        into `samples`. Blocks longer than the capacity, or an unprepared oversampler, leave the
        samples as they are. */
    template <typename Chain>
    void process (float* samples, int numSamples, Chain&& chain) noexcept
    {
        if (! isPrepared() || numSamples <= 0 || numSamples > maximumBlock)
            return;
        upsample (samples, numSamples);
        chain (upsampled.data(), kFactor * numSamples);
        downsample (samples, numSamples);
    }

    /** Upsamples into the internal buffer and returns it (2·numSamples samples). */
    float* upsample (const float* samples, int numSamples) noexcept;
    /** Downsamples the internal buffer's 2·numSamples samples into `samples`. */
    void downsample (float* samples, int numSamples) noexcept;

    /** Largest number of allpass sections one cascade may have. */
    static constexpr int kMaxStages = 16;

    /** The two polyphase paths of one half-band filter: `direct` first-order allpass sections
        on one path, the rest on the other, with one memory per section. */
    struct Cascade
    {
        std::array<float, kMaxStages> alphas {}, memories {};
        int direct = 0, total = 0;
    };

private:
    Cascade up, down;
    float downDelay = 0.0f;
    std::vector<float> upsampled;
    int maximumBlock = 0;
};
} // namespace rigforge
