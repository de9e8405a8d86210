#include "effects/VidovTremolo.h"

#include <algorithm>
#include <cmath>

#include <juce_core/juce_core.h>

#include "dsp/OnePole.h"
#include "dsp/TurningSine.h"
#include "nam/isa/FmaCopies.h"

namespace rigforge
{
namespace
{
constexpr double kMinimumRateHz = 0.5;
constexpr double kRateSpanHz = 11.5;
/** Once the depth has glided below this with the switch off, the tremolo stops. */
constexpr double kResidualDepth = 1.0e-5;
/** "Harmonic" only dips while the sine is above -0.3, so its gain never falls below 0.35. */
constexpr double kHarmonicOffset = 0.3;
} // namespace

double VidovTremolo::lfoRateHz (float rate) noexcept
{
    return kRateSpanHz * std::clamp ((double) rate, 0.0, 1.0) + kMinimumRateHz;
}

void VidovTremolo::prepare (double newSampleRate)
{
    jassert (newSampleRate > 0.0);
    sampleRate = std::max (1, (int) newSampleRate);
    depthCoefficient = timeConstantCoefficient (kDepthGlideSeconds, sampleRate);
    depthSmoothed = 0.0;
    lfo.reset (0.0);
}

double VidovTremolo::shapeValue (Shape shape, double sine, double cyclePosition, double intensity) noexcept
{
    switch (shape)
    {
        case photocell: return 1.0 - 0.5 * intensity * (sine + 1.0);
        case harmonic: return 1.0 - 0.5 * intensity * std::max (sine + kHarmonicOffset, 0.0);
        case tube:
        default: return 1.0 - 2.0 * intensity * std::abs (cyclePosition - 0.5);
    }
}

void VidovTremolo::process (float* left, float* right, int numSamples, const Settings& settings) noexcept
{
    // Recurrences of multiply-adds (filters, envelopes, LFOs), sample after sample.
    nam::isa::runBestCopy ([&] () RIGFORGE_LOOP_BODY {
        jassert (depthCoefficient > 0.0); // prepare() has set the depth glide
        jassert ((left != nullptr && right != nullptr) || numSamples <= 0);
        const double intensity = std::clamp ((double) settings.intensity, 0.0, 1.0);
        const auto shape = (Shape) std::clamp ((int) settings.mode, 0, 2);
        const double target = settings.on ? 1.0 : 0.0;

        if (depthSmoothed == 0.0 && ! settings.on)
            return;

        lfo.setIncrement (juce::MathConstants<double>::twoPi * lfoRateHz (settings.rate) / sampleRate);
        for (int i = 0; i < numSamples; ++i)
        {
            depthSmoothed += (target - depthSmoothed) * depthCoefficient;
            // The stop is found sample by sample, so it falls on the same sample whatever the blocks.
            if (depthSmoothed <= kResidualDepth && ! settings.on)
            {
                depthSmoothed = 0.0;
                lfo.reset (0.0);
                return;
            }
            const double sine = lfo.next();
            const double phase = lfo.currentPhase();
            // "Tube" is a triangle read from the advanced phase.
            const double v = shapeValue (shape, sine, phase / juce::MathConstants<double>::twoPi, intensity);
            const auto gain = (float) (depthSmoothed * (std::max (v, 0.0) - 1.0) + 1.0);
            left[i] *= gain;
            right[i] *= gain;
        }
    });
}
} // namespace rigforge
