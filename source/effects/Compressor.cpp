#include "effects/Compressor.h"

#include <algorithm>
#include <array>
#include <cmath>

#include "dsp/Decibels.h"
#include "dsp/FastMath.h"
#include "dsp/OnePole.h"
#include "nam/isa/FmaCopies.h"

namespace rigforge
{
namespace
{
constexpr double kEnvelopeAttackSeconds = 0.0045;
constexpr double kGainAttackSeconds = 0.0025;
constexpr double kGainReleaseSeconds = 0.055;
constexpr float kFilteredDetectorShare = 0.75f;
constexpr float kMinimumDetectorLevel = 1.0e-6f;
constexpr float kBelowThresholdMakeUpShare = 0.35f;
constexpr float kSaturationDrive = 1.08f;
constexpr float kLevelRangeDb = 14.0f;
constexpr float kMinimumWetShare = 0.35f;

/** The envelope release lengthens with sustain: 90 ms at 0, 220 ms at 1. */
double envelopeReleaseSeconds (float sustain) { return (130.0 * sustain + 90.0) * 0.001; }
} // namespace

Compressor::Curve Compressor::Curve::forSustain (float sustain) noexcept
{
    const float s = std::clamp (sustain, 0.0f, 1.0f);
    return { -18.0f * s - 13.5f, 3.0f * s + 1.8f, 5.5f * s + 0.5f };
}

void Compressor::prepare (double newSampleRate)
{
    jassert (newSampleRate > 0.0);
    sampleRate = newSampleRate;
    const auto design = juce::dsp::IIR::Coefficients<float>::makeHighPass (sampleRate, kSideChainHighPassHz);
    jassert (design->getFilterOrder() == 2);
    sideChain.setCoefficients (design->getRawCoefficients());
    envelopeAttack = (float) timeConstantPole (kEnvelopeAttackSeconds, sampleRate);
    gainAttack = (float) timeConstantPole (kGainAttackSeconds, sampleRate);
    gainRelease = (float) timeConstantPole (kGainReleaseSeconds, sampleRate);
    releaseSustain = -1.0f;
    reset();
}

void Compressor::reset() noexcept
{
    sideChain.clear();
    envelope = 0.0f;
    smoothedGain = 1.0f;
}

float Compressor::staticGainDb (const Curve& curve, float levelDb) noexcept
{
    if (levelDb > curve.thresholdDb)
        return (levelDb - curve.thresholdDb) * (1.0f / curve.ratio - 1.0f) + curve.makeUpDb;
    return kBelowThresholdMakeUpShare * curve.makeUpDb;
}

void Compressor::compress (float* samples, int numSamples, float sustain) noexcept
{
    // Two recurrences of multiply-adds, and a logarithm and exponential that vectorise.
    nam::isa::runBestCopy ([&] () RIGFORGE_LOOP_BODY {
        jassert (envelopeAttack > 0.0f); // prepare() has set the coefficients
        jassert (samples != nullptr || numSamples <= 0);
        const auto curve = Curve::forSustain (sustain);
        const float clampedSustain = std::clamp (sustain, 0.0f, 1.0f);
        if (clampedSustain != releaseSustain)
        {
            releaseSustain = clampedSustain;
            envelopeRelease = (float) timeConstantPole (envelopeReleaseSeconds (clampedSustain), sampleRate);
        }
        constexpr float kNepersToDecibels = 8.68588963806503655f;  // 20 / ln 10
        constexpr float kDecibelsToNepers = 0.115129254649702284f; // ln 10 / 20

        // In pieces through a scratch buffer on the stack: the two recurrences (envelope, gain
        // smoothing) run sample by sample; the logarithm, the exponential and the saturation between
        // and after them run over the whole piece, where they vectorise. `values` holds the envelope,
        // then the target gain, then the smoothed gain.
        // The two recurrences' memories live in locals during the loops: as members, each sample
        // would store them and load them back, since the samples might overlap them.
        std::array<float, 128> values;
        float env = envelope, smoothed = smoothedGain;
        auto highPass = sideChain;
        for (int start = 0; start < numSamples; start += (int) values.size())
        {
            float* x = samples + start;
            const int n = std::min ((int) values.size(), numSamples - start);
            for (int i = 0; i < n; ++i)
            {
                const float h = highPass.processSample (x[i]);
                const float d = std::max (kMinimumDetectorLevel, kFilteredDetectorShare * std::abs (h) + (1.0f - kFilteredDetectorShare) * std::abs (x[i]));
                const float c = env < d ? envelopeAttack : envelopeRelease;
                env = c * env + (1.0f - c) * d;
                values[(size_t) i] = env;
            }

            for (int i = 0; i < n; ++i)
            {
                const float e = values[(size_t) i];
                const float levelDb = e > 0.0f ? kNepersToDecibels * fastLog (e) : kMeterFloorDb;
                const float gainDb = staticGainDb (curve, levelDb);
                values[(size_t) i] = gainDb <= kSilenceFloorDb ? 0.0f : fastExp (gainDb * kDecibelsToNepers);
            }

            for (int i = 0; i < n; ++i)
            {
                const float target = values[(size_t) i];
                const float g = target < smoothed ? gainAttack : gainRelease;
                smoothed = g * smoothed + (1.0f - g) * target;
                values[(size_t) i] = smoothed;
            }

            for (int i = 0; i < n; ++i)
                x[i] = fastTanh (kSaturationDrive * values[(size_t) i] * x[i]) / kSaturationDrive;
        }
        envelope = env;
        smoothedGain = smoothed;
        sideChain = highPass;
    });
}

float Compressor::wetShare (float blend) noexcept
{
    return (1.0f - kMinimumWetShare) * std::clamp (blend, 0.0f, 1.0f) + kMinimumWetShare;
}

float Compressor::levelGain (float level) noexcept
{
    return decibelsToLinear ((std::clamp (level, 0.0f, 1.0f) - 0.5f) * kLevelRangeDb);
}

void Compressor::mix (float* dry, const float* wet, const float* fade, int numSamples, float blend, float level) noexcept
{
    jassert ((dry != nullptr && wet != nullptr && fade != nullptr) || numSamples <= 0);
    const float w = wetShare (blend);
    const float v = levelGain (level);
    for (int i = 0; i < numSamples; ++i)
    {
        const float f = fade[i];
        dry[i] = ((1.0f - w) * f * v + (1.0f - f)) * dry[i] + f * w * v * wet[i];
    }
}
} // namespace rigforge
