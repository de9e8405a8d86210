#pragma once

// The "Plate" and "Hall" reverb network: a pre-delay, eight damped comb filters and four
// allpasses per side (the right side's lines slightly longer), then a two-pole tone stage.

#include <array>
#include <vector>

#include "effects/ReverbAllpass.h"

namespace rigforge
{
class PlateHallReverb
{
public:
    static constexpr int kNumCombs = 8;
    static constexpr int kNumAllpasses = 4;
    /** Line lengths at 48 kHz; the right side adds a few samples so the sides decorrelate. */
    static constexpr std::array<int, kNumCombs> kCombLengths48k { 1557, 1617, 1491, 1422, 1277, 1356, 1188, 1116 };
    static constexpr std::array<int, kNumAllpasses> kAllpassLengths48k { 225, 341, 441, 556 };
    static constexpr int kRightCombSpread = 23;
    static constexpr int kRightAllpassSpread = 5;

    enum class Variant
    {
        plate,
        hall,
    };

    /** The values a block's knobs give. */
    struct Settings
    {
        double preDelayMs = 15.0, inputGain = 1.0, damping = 0.4, allpassFeedback = 0.5, wetGain = 0.015;
        double toneCutoffHz = 0.0, toneAmount = 1.0;
        /** Decay time in seconds that the comb feedbacks give (0.3 to 6 s). */
        double decaySeconds = 0.3 + 5.7 * 0.4;
    };

    static Settings settingsFor (Variant variant, double decay, double tone) noexcept;

    /** Sizes and clears every line for the integer sample rate. */
    void prepare (int sampleRate);

    /** Reads the dry sides and writes the wet ones (n samples, tone stage applied). */
    void process (const float* left, const float* right, float* wetLeft, float* wetRight, int numSamples,
                  const Settings& settings) noexcept;

    int combLength (int side, int comb) const noexcept { return (int) combs[(size_t) side][(size_t) comb].buffer.size(); }
    int allpassLength (int side, int allpass) const noexcept { return allpasses[(size_t) side][(size_t) allpass].length(); }

private:
    struct Comb
    {
        std::vector<float> buffer = std::vector<float> (1, 0.0f);
        int index = 0;
        float feedback = 0.0f;
        float filter = 0.0f;

        float process (float input, float damping) noexcept
        {
            const float out = buffer[(size_t) index];
            filter = (1.0f - damping) * out + damping * filter;
            buffer[(size_t) index] = filter * feedback + input;
            if (++index == (int) buffer.size())
                index = 0;
            return out;
        }
    };

    struct ToneFilter
    {
        float first = 0.0f, second = 0.0f;
    };

    void applySettings (const Settings& settings) noexcept;

    int rate = 48000;
    std::vector<float> preDelay = std::vector<float> (1, 0.0f);
    int preDelayWrite = 0, preDelayLength = 1;
    float inputGain = 1.0f, wetGain = 0.015f, damping = 0.4f, allpassFeedback = 0.5f;
    float tonePole = 0.0f, toneAmount = 1.0f;
    /** The decay time and tone cut-off the comb feedbacks and the tone pole were computed for;
        they are computed again only when these move. */
    double appliedDecaySeconds = -1.0, appliedToneCutoffHz = -1.0;
    std::array<std::array<Comb, kNumCombs>, 2> combs;
    std::array<std::array<ReverbAllpass, kNumAllpasses>, 2> allpasses;
    std::array<ToneFilter, 2> tone;
};
} // namespace rigforge
