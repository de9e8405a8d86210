/*
 * A boost pedal run at twice the host rate through a DriveOversampler. prepare designs the
 * high-pass, low-pass and presence peak for the doubled rate and sizes the oversampler. process
 * hands the upsampled block to processOversampled, which re-designs the presence peak only when
 * the boost knob moves, then runs high-pass, drive, tanh, presence and low-pass, keeping the
 * filter memories across blocks in members.
 */
#include "effects/KatanaBoost.h"

#include <algorithm>
#include <cmath>

#include "dsp/Decibels.h"
#include "dsp/FastMath.h"
#include "dsp/OnePole.h"
#include "nam/isa/FmaCopies.h"

namespace rigforge
{
namespace
{
constexpr double kHighPassTimeConstant = 0.005305165; // a 30 Hz one-pole high-pass
constexpr double kLowPassHz = 10000.0;
constexpr double kPresenceHz = 2000.0;
constexpr double kPresenceQ = 1.5;
constexpr float kKnobTolerance = 1.0e-6f;

float knob (float value) { return std::clamp (value, 0.0f, 1.0f); }
} // namespace

DriveBiquad::Coefficients KatanaBoost::presenceCoefficients (float boost, double sampleRate) noexcept
{
    // The peak's gain spans 0.8 dB at boost 0 to 2.6 dB at boost 1; boost 0.3 gives 1.34 dB.
    const double gainDb = 1.8 * knob (boost) + 0.8;
    const double a = decibelsToShelfAmplitude (gainDb);
    const double w = juce::MathConstants<double>::twoPi * kPresenceHz / sampleRate;
    const double alpha = std::sin (w) / (2.0 * kPresenceQ);
    // The peaking formula normalised by a0 = 1 + α/A, so the returned set has a0 = 1; b1 and a1
    // are the same value.
    const double a0 = 1.0 + alpha / a;
    return { (float) ((1.0 + alpha * a) / a0), (float) (-2.0 * std::cos (w) / a0), (float) ((1.0 - alpha * a) / a0),
             (float) (-2.0 * std::cos (w) / a0), (float) ((1.0 - alpha / a) / a0) };
}

float KatanaBoost::driveGain (float boost) noexcept
{
    const float b = knob (boost);
    // Both factors rise with boost: at 0.5 the gain is the linear value of 4 dB times 1.9.
    return decibelsToLinear (8.0f * b) * (1.8f * b + 1.0f);
}

void KatanaBoost::prepare (double hostSampleRate, int capacity)
{
    jassert (hostSampleRate > 0.0 && capacity > 0);
    // All filters run inside the oversampler, so they are designed at the doubled rate.
    rate = DriveOversampler::kFactor * hostSampleRate;
    highPassFactor = (float) rcHighPassFactor (kHighPassTimeConstant, rate);
    lowPassPole = (float) cutoffPole (kLowPassHz, rate);
    presenceFilter.setCoefficients (presenceCoefficients (presenceBoost, rate));
    oversampler.prepare (capacity);
    reset();
}

void KatanaBoost::reset() noexcept
{
    previousInput = highPassed = lowPassed = 0.0f;
    presenceFilter.reset();
    oversampler.reset();
}

void KatanaBoost::followBoost (float boost) noexcept
{
    // Redesigns only on a move beyond the tolerance; presenceBoost starts at the Settings default,
    // which prepare has already designed for.
    if (std::abs (boost - presenceBoost) > kKnobTolerance)
    {
        presenceBoost = boost;
        presenceFilter.setCoefficients (presenceCoefficients (boost, rate));
    }
}

void KatanaBoost::process (float* samples, int numSamples, const Settings& settings) noexcept
{
    jassert (samples != nullptr || numSamples <= 0);
    // The oversampler leaves the block untouched when it is unprepared, empty or longer than its
    // capacity; otherwise the lambda receives 2·numSamples samples.
    oversampler.process (samples, numSamples, [this, &settings] (float* upsampled, int length) {
        processOversampled (upsampled, length, settings);
    });
}

void KatanaBoost::processOversampled (float* samples, int numSamples, const Settings& settings) noexcept
{
    // Recurrences of multiply-adds, sample after sample, and a saturation that vectorises.
    nam::isa::runBestCopy ([&] () RIGFORGE_LOOP_BODY {
        const float boost = knob (settings.boost);
        const float volume = knob (settings.volume);
        // Called once per block, so a boost change takes effect at the next block boundary.
        followBoost (boost);
        const float drive = driveGain (boost);

        // Three passes: the high-pass (a recurrence), the saturation over the whole block (where it
        // vectorises), then the peak and the low-pass (recurrences).
        // The memories live in locals during the loops: as members, each sample would store them
        // and load them back, since the samples might overlap them.
        float hp = highPassed, previous = previousInput, lp = lowPassed;
        for (int i = 0; i < numSamples; ++i)
        {
            const float x = samples[i];
            // A one-pole high-pass using the difference of successive inputs, scaled by the factor
            // from the 30 Hz time constant.
            hp = (hp + x - previous) * highPassFactor;
            previous = x;
            samples[i] = hp * drive;
        }
        for (int i = 0; i < numSamples; ++i)
            samples[i] = fastTanh (samples[i]);
        // The copy carries both coefficients and memories; writing it back afterwards keeps the
        // filter's state continuous into the next block.
        auto presence = presenceFilter;
        for (int i = 0; i < numSamples; ++i)
        {
            const float shaped = presence.processSample (samples[i]);
            // A one-pole low-pass: the pole weights the previous output and (1 − pole) the new
            // sample.
            lp = (1.0f - lowPassPole) * shaped + lowPassPole * lp;
            samples[i] = volume * lp;
        }
        presenceFilter = presence;
        highPassed = hp;
        previousInput = previous;
        lowPassed = lp;
    });
}
} // namespace rigforge
