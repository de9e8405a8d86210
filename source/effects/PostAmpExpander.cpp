/*
 * Expands a block downward in place. A one-pole mean-square detector, fed from the separate buffer
 * when one is given, is compared against the threshold, and each time it reaches it a hold counter
 * restarts. Only once the hold runs out does the target gain fall 1:2 with the level below the
 * threshold. The gain, kept in dB, glides toward its target over 2 ms upward and 80 ms downward.
 * prepare must run first to set these poles.
 */
#include "effects/PostAmpExpander.h"

#include <algorithm>
#include <cmath>

#include "dsp/Decibels.h"
#include "dsp/OnePole.h"

namespace rigforge
{
namespace
{
constexpr double kDetectorSeconds = 0.01;
constexpr double kOpeningSeconds = 0.002;
constexpr double kClosingSeconds = 0.08;
constexpr double kHoldSeconds = 0.01;
constexpr float kExpansionSlope = 0.5f; // 1:2 below the threshold
constexpr float kSilentLevel = 1.0e-6f;
constexpr float kSilentLevelDb = -120.0f;

float levelDb (float meanSquare)
{
    const float rms = std::sqrt (meanSquare);
    // An RMS at or below 1e-6 reports −120 dB, so silence never reaches a logarithm of zero.
    return rms > kSilentLevel ? linearToDecibels (rms) : kSilentLevelDb;
}
} // namespace

void PostAmpExpander::prepare (double sampleRate)
{
    jassert (sampleRate > 0.0);
    detectorCoefficient = 1.0f - (float) timeConstantPole (kDetectorSeconds, sampleRate);
    openingCoefficient = (float) timeConstantPole (kOpeningSeconds, sampleRate);
    closingCoefficient = (float) timeConstantPole (kClosingSeconds, sampleRate);
    // At 48 kHz the hold is 480 samples.
    holdSamples = (int) (kHoldSeconds * sampleRate);
    reset();
}

void PostAmpExpander::reset() noexcept
{
    meanSquare = 0.0f;
    gainDb = 0.0f;
    holdCounter = 0;
}

float PostAmpExpander::effectiveThresholdDb (float settingDb) noexcept
{
    if (! std::isfinite (settingDb))
        return kDefaultThresholdDb;
    return std::clamp (settingDb, kMinimumThresholdDb, kMaximumThresholdDb);
}

void PostAmpExpander::process (float* samples, const float* detector, int numSamples, float thresholdSettingDb) noexcept
{
    jassert (detectorCoefficient > 0.0f); // prepare() has set the coefficients
    jassert (samples != nullptr || numSamples <= 0);
    const float threshold = effectiveThresholdDb (thresholdSettingDb);
    // Comparing mean squares avoids a logarithm for every sample above the threshold.
    const float thresholdMeanSquare = decibelsToMeanSquare (threshold);

    for (int i = 0; i < numSamples; ++i)
    {
        // A non-finite detector sample counts as silence so that it cannot stick in the detector.
        const float input = detector != nullptr ? detector[i] : samples[i];
        const float d = std::isfinite (input) ? input : 0.0f;
        meanSquare += (d * d - meanSquare) * detectorCoefficient;

        float targetDb = 0.0f;
        if (meanSquare >= thresholdMeanSquare)
            holdCounter = holdSamples;
        else if (holdCounter < 1)
            targetDb = std::max (-kMaximumReductionDb, (levelDb (meanSquare) - threshold) * kExpansionSlope);
        else
            --holdCounter;

        const float c = gainDb < targetDb ? openingCoefficient : closingCoefficient;
        gainDb += (targetDb - gainDb) * (1.0f - c);
        // During a hold the target stays 0 dB, so the gain glides back up. Once the gain is
        // exactly 0 dB, the multiply is skipped.
        if (gainDb != 0.0f)
            samples[i] *= decibelsToLinearByExp (gainDb);
    }
}
} // namespace rigforge
