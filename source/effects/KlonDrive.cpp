#include "effects/KlonDrive.h"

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

namespace
{
/** The clipper over a block, in place: inlined into each copy of the pedal's loop. */
RIGFORGE_ALWAYS_INLINE void clipInPlace (float* samples, int numSamples) noexcept
{
    // Both branches for every sample, then a choice by the sign: the loop has no branch and
    // vectorises.
    for (int i = 0; i < numSamples; ++i)
    {
        const float u = samples[i];
        const float soft = u / (std::abs (u) + 1.0f);
        const float negative = fastTanh (kNegativeClipDrive * u);
        samples[i] = u >= 0.0f ? soft : negative;
    }
}
} // namespace

void KlonDrive::clipBlock (float* samples, int numSamples) noexcept
{
    clipInPlace (samples, numSamples);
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
    // Recurrences of multiply-adds, sample after sample, and a clipper that vectorises.
    nam::isa::runBestCopy ([&] () RIGFORGE_LOOP_BODY {
        followTreble (knob (settings.treble));
        const auto blend = Blend::forGain (settings.gain);
        const float level = kOutputScale * knob (settings.output);
        const float highPassInputScale = 0.5f * (1.0f + highPassPole);

        // In pieces through a scratch buffer on the stack: the high-pass (a recurrence), the clipper
        // over the whole piece (where it vectorises), then the low-passes, the shelf, the mix and the
        // DC blocker (recurrences).
        // The memories live in locals during the loops: as members, each sample would store them
        // and load them back, since the samples might overlap them.
        std::array<float, 128> clipped;
        float hp = highPassed, previous = previousInput, cleanPath = clean, clippedPath = clippedLowPassed;
        float previousMixed = previousMix, out = output;
        auto shelf = trebleShelf;
        for (int start = 0; start < numSamples; start += (int) clipped.size())
        {
            float* x = samples + start;
            const int n = std::min ((int) clipped.size(), numSamples - start);
            for (int i = 0; i < n; ++i)
            {
                hp = highPassInputScale * (x[i] - previous) + highPassPole * hp;
                previous = x[i];
                clipped[(size_t) i] = blend.drive * hp;
            }
            clipInPlace (clipped.data(), n);
            for (int i = 0; i < n; ++i)
            {
                cleanPath = (1.0f - lowPassPole) * x[i] + lowPassPole * cleanPath;
                clippedPath = (1.0f - lowPassPole) * clipped[(size_t) i] + lowPassPole * clippedPath;
                const float shelved = shelf.processSample (clippedPath);
                const float mixed = (blend.cleanShare * cleanPath + blend.clippedShare * shelved) * level;
                out = dcBlockPole * out + (mixed - previousMixed);
                previousMixed = mixed;
                x[i] = out;
            }
        }
        trebleShelf = shelf;
        highPassed = hp;
        previousInput = previous;
        clean = cleanPath;
        clippedLowPassed = clippedPath;
        previousMix = previousMixed;
        output = out;
    });
}
} // namespace rigforge
