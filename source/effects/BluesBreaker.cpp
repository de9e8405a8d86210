#include "effects/BluesBreaker.h"

#include <algorithm>
#include <cmath>

#include "dsp/FastMath.h"

#include "dsp/OnePole.h"
#include "nam/isa/FmaCopies.h"

namespace rigforge
{
namespace
{
constexpr double kHighPassHz = 20.0;
constexpr double kToneLowestHz = 700.0;
constexpr float kMaximumExtraGain = 49.0f; // gain 1 to 50
constexpr float kNegativeClipDrive = 1.5f;
constexpr float kKnobTolerance = 1.0e-6f;

float knob (float value) { return std::clamp (value, 0.0f, 1.0f); }
} // namespace

float BluesBreaker::clip (float z) noexcept
{
    return z >= 0.0f ? std::tanh (z) : std::tanh (kNegativeClipDrive * z) / kNegativeClipDrive;
}

namespace
{
/** The clipper over a block, in place: inlined into each copy of the pedal's loop. */
RIGFORGE_ALWAYS_INLINE void clipInPlace (float* samples, int numSamples) noexcept
{
    // Both half-waves through one tanh, its drive and divisor chosen by the sign, so the loop
    // has no branch and vectorises.
    for (int i = 0; i < numSamples; ++i)
    {
        const float z = samples[i];
        const float k = z >= 0.0f ? 1.0f : kNegativeClipDrive;
        samples[i] = fastTanh (k * z) / k;
    }
}
} // namespace

void BluesBreaker::clipBlock (float* samples, int numSamples) noexcept
{
    clipInPlace (samples, numSamples);
}

double BluesBreaker::toneCornerHz (float tone) noexcept
{
    return kToneLowestHz * std::pow (10.0, (double) knob (tone));
}

void BluesBreaker::prepare (double hostSampleRate, int capacity)
{
    jassert (hostSampleRate > 0.0 && capacity > 0);
    rate = DriveOversampler::kFactor * hostSampleRate;
    highPassPole = (float) cutoffPole (kHighPassHz, rate);
    toneLowPassPole = (float) cutoffPole (toneCornerHz (poleTone), rate);
    oversampler.prepare (capacity);
    reset();
}

void BluesBreaker::reset() noexcept
{
    previousInput = highPassed = lowPassed = 0.0f;
    oversampler.reset();
}

void BluesBreaker::followTone (float tone) noexcept
{
    if (std::abs (tone - poleTone) > kKnobTolerance)
    {
        poleTone = tone;
        toneLowPassPole = (float) cutoffPole (toneCornerHz (tone), rate);
    }
}

void BluesBreaker::process (float* samples, int numSamples, const Settings& settings) noexcept
{
    jassert (samples != nullptr || numSamples <= 0);
    oversampler.process (samples, numSamples, [this, &settings] (float* upsampled, int length) {
        processOversampled (upsampled, length, settings);
    });
}

void BluesBreaker::processOversampled (float* samples, int numSamples, const Settings& settings) noexcept
{
    // Recurrences of multiply-adds, sample after sample, and a clipper that vectorises.
    nam::isa::runBestCopy ([&] () RIGFORGE_LOOP_BODY {
        followTone (knob (settings.tone));
        const float gain = kMaximumExtraGain * knob (settings.gain) + 1.0f;
        const float volume = knob (settings.volume);
        const float p = toneLowPassPole;

        // Three passes: the high-pass (a recurrence), the clipper over the whole block (where it
        // vectorises), then the tone low-pass (a recurrence).
        // The memories live in locals during the loops: as members, each sample would store them
        // and load them back, since the samples might overlap them.
        float hp = highPassed, previous = previousInput, lp = lowPassed;
        for (int i = 0; i < numSamples; ++i)
        {
            const float x = samples[i];
            hp = x - previous + highPassPole * hp;
            previous = x;
            samples[i] = hp * gain;
        }
        clipInPlace (samples, numSamples);
        for (int i = 0; i < numSamples; ++i)
        {
            lp = (1.0f - p) * samples[i] + p * lp;
            samples[i] = volume * lp;
        }
        highPassed = hp;
        previousInput = previous;
        lowPassed = lp;
    });
}
} // namespace rigforge
