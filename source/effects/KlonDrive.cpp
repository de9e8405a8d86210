#include "effects/KlonDrive.h"

#include <algorithm>
#include <cmath>

#include "dsp/Decibels.h"
#include "dsp/OnePole.h"

namespace rigforge
{
namespace
{
constexpr double kLowPassHz = 6000.0;
constexpr double kHighPassHz = 140.0;
constexpr double kDcBlockHz = 35.0;
constexpr double kShelfHz = 1200.0;
constexpr double kShelfRangeDb = 10.0;
constexpr float kNegativeClipDrive = 0.9f;
constexpr float kMaximumExtraDrive = 36.0f;
constexpr float kOutputScale = 0.72f;
constexpr float kKnobTolerance = 1.0e-6f;

float knob (float value) { return std::clamp (value, 0.0f, 1.0f); }
} // namespace

KlonDrive::Blend KlonDrive::Blend::forGain (float gain) noexcept
{
    const float h = std::sqrt (knob (gain));
    const float k = 1.0f - h;
    return { kMaximumExtraDrive * h + 1.0f, 0.04f * k * k - 0.44f * h + 0.9f, -0.08f * k * k + 0.84f * h + 0.18f };
}

float KlonDrive::clip (float u) noexcept
{
    return u >= 0.0f ? u / (std::abs (u) + 1.0f) : std::tanh (kNegativeClipDrive * u);
}

DriveBiquad::Coefficients KlonDrive::trebleCoefficients (float treble, double sampleRate) noexcept
{
    // A high shelf whose α carries √(2A), which steepens the transition as the treble rises.
    const double a = decibelsToShelfAmplitude ((knob (treble) - 0.5) * kShelfRangeDb);
    const double w = juce::MathConstants<double>::twoPi * kShelfHz / sampleRate;
    const double cosW = std::cos (w);
    const double alpha = 0.5 * std::sin (w) * std::sqrt (2.0 * a);
    const double beta = 2.0 * std::sqrt (a) * alpha;
    const double a0 = (a + 1.0) - (a - 1.0) * cosW + beta;
    return { (float) (a * ((a + 1.0) + (a - 1.0) * cosW + beta) / a0),
             (float) (-2.0 * a * ((a - 1.0) + (a + 1.0) * cosW) / a0),
             (float) (a * ((a + 1.0) + (a - 1.0) * cosW - beta) / a0),
             (float) (2.0 * ((a - 1.0) - (a + 1.0) * cosW) / a0),
             (float) (((a + 1.0) - (a - 1.0) * cosW - beta) / a0) };
}

void KlonDrive::prepare (double hostSampleRate, int capacity)
{
    jassert (hostSampleRate > 0.0 && capacity > 0);
    rate = DriveOversampler::kFactor * hostSampleRate;
    lowPassPole = (float) cutoffPole (kLowPassHz, rate);
    highPassPole = (float) cutoffPole (kHighPassHz, rate);
    dcBlockPole = (float) cutoffPole (kDcBlockHz, rate);
    trebleShelf.setCoefficients (trebleCoefficients (shelfTreble, rate));
    oversampler.prepare (capacity);
    reset();
}

void KlonDrive::reset() noexcept
{
    clean = previousInput = highPassed = clippedLowPassed = previousMix = output = 0.0f;
    trebleShelf.reset();
    oversampler.reset();
}

void KlonDrive::followTreble (float treble) noexcept
{
    if (std::abs (treble - shelfTreble) > kKnobTolerance)
    {
        shelfTreble = treble;
        trebleShelf.setCoefficients (trebleCoefficients (treble, rate));
    }
}

void KlonDrive::process (float* samples, int numSamples, const Settings& settings) noexcept
{
    jassert (samples != nullptr || numSamples <= 0);
    oversampler.process (samples, numSamples, [this, &settings] (float* upsampled, int length) {
        processOversampled (upsampled, length, settings);
    });
}

void KlonDrive::processOversampled (float* samples, int numSamples, const Settings& settings) noexcept
{
    followTreble (knob (settings.treble));
    const auto blend = Blend::forGain (settings.gain);
    const float level = kOutputScale * knob (settings.output);
    const float highPassInputScale = 0.5f * (1.0f + highPassPole);

    for (int i = 0; i < numSamples; ++i)
    {
        const float x = samples[i];
        clean = (1.0f - lowPassPole) * x + lowPassPole * clean;

        highPassed = highPassInputScale * (x - previousInput) + highPassPole * highPassed;
        previousInput = x;
        const float clipped = clip (blend.drive * highPassed);
        clippedLowPassed = (1.0f - lowPassPole) * clipped + lowPassPole * clippedLowPassed;
        const float shelved = trebleShelf.processSample (clippedLowPassed);

        const float mixed = (blend.cleanShare * clean + blend.clippedShare * shelved) * level;
        output = dcBlockPole * output + (mixed - previousMix);
        previousMix = mixed;
        samples[i] = output;
    }
}
} // namespace rigforge
