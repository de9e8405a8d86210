/*
 * Runs a stereo chorus whose two sides share one LFO phase, one write index and one fade. prepare
 * sizes both delay lines, sets the wet low-pass coefficient and the fade ramp, and clears the
 * state, so it must run before process. Each sample, process reads each line at a
 * triangle-modulated fractional delay before writing the input there, low-passes the delayed copy
 * and mixes it with the dry input by shares from the fade value. Once switched off and faded out,
 * it clears itself a single time and then leaves blocks untouched.
 */
#include "effects/Chorus.h"

#include <cmath>

#include "dsp/EqualPowerMix.h"
#include "dsp/OnePole.h"
#include "nam/isa/FmaCopies.h"

namespace rigforge
{
namespace
{
constexpr double kDefaultSampleRate = 48000.0;
constexpr double kMinimumRateHz = 0.15;
constexpr double kRateSpanHz = 4.85;
constexpr double kMinimumDepthSeconds = 0.0007;
constexpr double kDepthSpanSeconds = 0.0038;
constexpr double kWetLowPassHz = 3500.0;
/** The right side's LFO runs this far (in cycles) ahead of the left. */
constexpr double kRightPhaseOffset = 0.25;
/** Below this the faded-out chorus stops and clears itself. */
constexpr float kSilentFade = 1.0e-4f;

// Rises from 0 at z = 0 to 1 at z = 0.5 and back to 0 at z = 1, so the delay sweeps between the
// base delay and the base delay plus the depth.
double triangle (double z) noexcept { return 1.0 - std::abs (2.0 * z - 1.0); }
} // namespace

double Chorus::lfoRateHz (float rate) noexcept
{
    // Example: rate 1 gives 0.15 + 4.85 = 5 Hz; a negative knob gives the 0.15 Hz floor.
    return rate < 0.0f ? kMinimumRateHz : kMinimumRateHz + kRateSpanHz * std::min (rate, 1.0f);
}

double Chorus::depthSeconds (float depth) noexcept
{
    return depth < 0.0f ? kMinimumDepthSeconds : kMinimumDepthSeconds + kDepthSpanSeconds * std::min (depth, 1.0f);
}

void Chorus::prepare (double newSampleRate)
{
    sampleRate = newSampleRate > 0.0 ? newSampleRate : kDefaultSampleRate;
    // At 48 kHz this is ceil(1440) = 1440 slots, far above the longest sweep of 360 + 216 = 576
    // samples.
    lineLength = (int) std::ceil (kLineSeconds * sampleRate);
    lineLeft.assign ((size_t) lineLength, 0.0f);
    lineRight.assign ((size_t) lineLength, 0.0f);
    wetCoefficient = (float) cutoffCoefficient (kWetLowPassHz, sampleRate);
    // At 48 kHz the fade ramps over floor(240) = 240 samples.
    fade.reset ((int) std::floor (kFadeSeconds * sampleRate));
    clearState();
}

void Chorus::clearState() noexcept
{
    std::fill (lineLeft.begin(), lineLeft.end(), 0.0f);
    std::fill (lineRight.begin(), lineRight.end(), 0.0f);
    writeIndex = 0;
    phase = 0.0;
    fade.setCurrentAndTargetValue (0.0f);
    wetLeft = wetRight = 0.0f;
    cleared = true;
}

float Chorus::readDelayed (const std::vector<float>& line, double delaySamples) const noexcept
{
    // Called before the current input is written, so slot writeIndex − 1 holds the sample one step
    // back and writeIndex − whole holds the sample whole steps back. The callers clamp the delay
    // to at least 1, so the current slot is never read. Example: a delay of 2.25 reads two steps
    // back and moves a quarter of the way toward three steps back.
    const int whole = (int) delaySamples;
    const auto fraction = (float) (delaySamples - whole);
    int newer = writeIndex - whole;
    if (newer < 0)
        newer += lineLength;
    const int older = newer == 0 ? lineLength - 1 : newer - 1;
    const float a = line[(size_t) newer];
    return a + (line[(size_t) older] - a) * fraction;
}

void Chorus::process (float* left, float* right, int numSamples, const Settings& settings) noexcept
{
    // Recurrences of multiply-adds (filters, envelopes, LFOs), sample after sample.
    nam::isa::runBestCopy ([&] () RIGFORGE_LOOP_BODY {
        jassert (lineLength > 0); // prepare() has sized the delay lines
        jassert ((left != nullptr && right != nullptr) || numSamples <= 0);
        // A line of one slot or less leaves no room for a delay of at least one sample, so the
        // block passes through dry.
        if (lineLength <= 1)
            return;

        const double increment = juce::MathConstants<double>::twoPi * lfoRateHz (settings.rate) / sampleRate;
        const double baseDelay = kBaseDelaySeconds * sampleRate;
        const double depth = depthSeconds (settings.depth) * sampleRate;
        fade.setTargetValue (settings.on ? kOnWetShare : 0.0f);

        // Switching off only lowers the fade's target, so the wet path keeps running until the
        // fade reaches the silent floor; the clearing then happens once, not on every block.
        if (! settings.on && fade.getCurrentValue() <= kSilentFade)
        {
            if (! cleared)
                clearState();
            return;
        }

        cleared = false;
        const double maxDelay = lineLength - 1;
        // Once the fade has settled its shares stay put: two square roots per block, not per sample.
        const auto settledShares = squareRootLawShares (fade.getTargetValue());
        for (int i = 0; i < numSamples; ++i)
        {
            const double u = phase / juce::MathConstants<double>::twoPi;
            double uRight = u + kRightPhaseOffset;
            if (uRight >= 1.0)
                uRight -= 1.0;
            const double delayLeft = juce::jlimit (1.0, maxDelay, triangle (u) * depth + baseDelay);
            const double delayRight = juce::jlimit (1.0, maxDelay, triangle (uRight) * depth + baseDelay);
            const float delayedLeft = readDelayed (lineLeft, delayLeft);
            const float delayedRight = readDelayed (lineRight, delayRight);

            lineLeft[(size_t) writeIndex] = left[i];
            lineRight[(size_t) writeIndex] = right[i];
            // A one-pole low-pass on each wet copy.
            wetLeft += wetCoefficient * (delayedLeft - wetLeft);
            wetRight += wetCoefficient * (delayedRight - wetRight);

            // Shares are computed per sample only while the fade ramps.
            const auto shares = fade.isSmoothing() ? squareRootLawShares (fade.getNextValue()) : settledShares;
            left[i] = shares.mix (left[i], wetLeft);
            right[i] = shares.mix (right[i], wetRight);

            if (++writeIndex == lineLength)
                writeIndex = 0;
            // Phase wraps by subtraction, so it stays in 0..2π and u stays in 0..1.
            phase += increment;
            if (phase >= juce::MathConstants<double>::twoPi)
                phase -= juce::MathConstants<double>::twoPi;
        }
    });
}
} // namespace rigforge
