#include "effects/PlateHallReverb.h"

#include <algorithm>
#include <cmath>

#include "dsp/OnePole.h"

namespace rigforge
{
namespace
{
constexpr double kReferenceRate = 48000.0;
constexpr double kMinimumDecaySeconds = 0.3;
constexpr double kDecaySpanSeconds = 5.7;
constexpr double kMinimumInputGain = 0.1;
constexpr double kMinimumWetGain = 0.001;
constexpr double kMinimumAllpassFeedback = 0.35;
constexpr double kMaximumAllpassFeedback = 0.82;
/** Comb feedback that loses 60 dB (a factor of 10^-3) over the decay time. */
constexpr double kSixtyDbExponent = -3.0;

int scaledLength (double factor, int samplesAt48k) noexcept
{
    return std::max (1, (int) std::lround (factor * samplesAt48k));
}
} // namespace

PlateHallReverb::Settings PlateHallReverb::settingsFor (Variant variant, double decay, double toneKnob) noexcept
{
    const double d = std::clamp (decay, 0.0, 1.0);
    const double tau = std::clamp (toneKnob, 0.0, 1.0) * std::clamp (toneKnob, 0.0, 1.0);
    const bool hall = variant == Variant::hall;

    Settings s;
    s.preDelayMs = hall ? 38.0 : 18.0;
    s.inputGain = std::max (kMinimumInputGain, (hall ? 1.07 : 1.0) + 0.06 * tau);
    s.damping = hall ? 0.14 * (1.0 - d) + 0.28 * (1.0 - tau) + 0.1 : 0.16 * (1.0 - d) + 0.34 * (1.0 - tau) + 0.14;
    s.allpassFeedback = std::clamp (hall ? 0.72 : 0.62, kMinimumAllpassFeedback, kMaximumAllpassFeedback);
    s.wetGain = std::max (kMinimumWetGain, 0.0015 * tau + (hall ? 0.0195 : 0.017));
    s.toneCutoffHz = hall ? 900.0 + 6400.0 * tau : 700.0 + 5600.0 * tau;
    s.toneAmount = 0.94 * tau + 0.06;
    s.decaySeconds = kDecaySpanSeconds * d + kMinimumDecaySeconds;
    return s;
}

void PlateHallReverb::prepare (int sampleRate)
{
    rate = std::max (1, sampleRate);
    const double factor = rate / kReferenceRate;

    preDelayLength = rate / 20 + 1;
    preDelay.assign ((size_t) preDelayLength, 0.0f);
    preDelayWrite = 0;

    for (int side = 0; side < 2; ++side)
    {
        for (int c = 0; c < kNumCombs; ++c)
        {
            auto& comb = combs[(size_t) side][(size_t) c];
            comb.buffer.assign ((size_t) scaledLength (factor, kCombLengths48k[(size_t) c] + side * kRightCombSpread), 0.0f);
            comb.index = 0;
            comb.filter = 0.0f;
        }
        for (int a = 0; a < kNumAllpasses; ++a)
            allpasses[(size_t) side][(size_t) a].setLength (scaledLength (factor, kAllpassLengths48k[(size_t) a] + side * kRightAllpassSpread));
        tone[(size_t) side] = {};
    }
    applySettings (Settings {});
}

void PlateHallReverb::applySettings (const Settings& s) noexcept
{
    inputGain = (float) s.inputGain;
    wetGain = (float) s.wetGain;
    damping = (float) s.damping;
    allpassFeedback = (float) s.allpassFeedback;
    tonePole = (float) cutoffPole (s.toneCutoffHz, rate);
    toneAmount = (float) s.toneAmount;

    for (int c = 0; c < kNumCombs; ++c)
    {
        // Both combs of a pair share the left comb's feedback, so the sides decay alike.
        const double length = (double) combs[0][(size_t) c].buffer.size();
        const auto feedback = (float) std::pow (10.0, kSixtyDbExponent * length / (rate * s.decaySeconds));
        combs[0][(size_t) c].feedback = feedback;
        combs[1][(size_t) c].feedback = feedback;
    }
}

void PlateHallReverb::process (const float* left, const float* right, float* wetLeft, float* wetRight, int numSamples,
                               const Settings& settings) noexcept
{
    applySettings (settings);
    const int preDelaySamples = std::clamp ((int) (settings.preDelayMs * rate / 1000.0), 1, preDelayLength);

    for (int i = 0; i < numSamples; ++i)
    {
        int readIndex = preDelayWrite - preDelaySamples;
        if (readIndex < 0)
            readIndex += preDelayLength;
        const float x = preDelay[(size_t) readIndex];
        preDelay[(size_t) preDelayWrite] = (left[i] + right[i]) * inputGain * 0.5f;
        if (++preDelayWrite == preDelayLength)
            preDelayWrite = 0;

        float sums[2] = { 0.0f, 0.0f };
        for (int side = 0; side < 2; ++side)
            for (auto& comb : combs[(size_t) side])
                sums[side] += comb.process (x, damping);

        for (int side = 0; side < 2; ++side)
            for (auto& allpass : allpasses[(size_t) side])
                sums[side] = allpass.process (sums[side], allpassFeedback);

        wetLeft[i] = sums[0] * wetGain;
        wetRight[i] = sums[1] * wetGain;
    }

    applyTone (wetLeft, numSamples, tone[0]);
    applyTone (wetRight, numSamples, tone[1]);
}

void PlateHallReverb::applyTone (float* wet, int numSamples, ToneFilter& filter) const noexcept
{
    const float q = tonePole;
    for (int i = 0; i < numSamples; ++i)
    {
        filter.first = (1.0f - q) * wet[i] + q * filter.first;
        filter.second = (1.0f - q) * filter.first + q * filter.second;
        wet[i] = filter.second + toneAmount * (wet[i] - filter.second);
    }
}
} // namespace rigforge
