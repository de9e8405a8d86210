#include "cabinet/SyntheticCabIr.h"

#include <algorithm>
#include <cmath>
#include <vector>

#include <juce_core/juce_core.h>

#include "cabinet/IRProcessor.h"

namespace rigforge
{
namespace
{
constexpr double kSyntheticSampleRate = 48000.0;
constexpr int kSyntheticLength = 2048;
constexpr double kSyntheticPeak = 0.5360959;

/** One cookbook biquad, normalised by a0, run in direct form I. */
struct Biquad
{
    double b0, b1, b2, a1, a2;
    double x1 = 0, x2 = 0, y1 = 0, y2 = 0;

    double process (double x)
    {
        const double y = b0 * x + b1 * x1 + b2 * x2 - a1 * y1 - a2 * y2;
        x2 = x1;
        x1 = x;
        y2 = y1;
        y1 = y;
        return y;
    }
};

Biquad normalised (double b0, double b1, double b2, double a0, double a1, double a2)
{
    return { b0 / a0, b1 / a0, b2 / a0, a1 / a0, a2 / a0 };
}

double alphaFor (double frequency, double q, double sampleRate, double& cosW)
{
    const double w = juce::MathConstants<double>::twoPi * frequency / sampleRate;
    cosW = std::cos (w);
    return std::sin (w) / (2.0 * q);
}

Biquad highPass (double frequency, double q, double sampleRate)
{
    double c;
    const double alpha = alphaFor (frequency, q, sampleRate, c);
    return normalised ((1 + c) / 2, -(1 + c), (1 + c) / 2, 1 + alpha, -2 * c, 1 - alpha);
}

Biquad lowPass (double frequency, double q, double sampleRate)
{
    double c;
    const double alpha = alphaFor (frequency, q, sampleRate, c);
    return normalised ((1 - c) / 2, 1 - c, (1 - c) / 2, 1 + alpha, -2 * c, 1 - alpha);
}

/** `a` is the amplitude factor 10^(gain dB / 40). */
Biquad peaking (double frequency, double q, double a, double sampleRate)
{
    double c;
    const double alpha = alphaFor (frequency, q, sampleRate, c);
    return normalised (1 + alpha * a, -2 * c, 1 - alpha * a, 1 + alpha / a, -2 * c, 1 - alpha / a);
}
} // namespace

std::vector<float> computeSyntheticCabResponse (double sampleRate)
{
    std::vector<Biquad> filters {
        highPass (70.0, 1.4142, sampleRate),
        peaking (150.0, 0.8, 1.1547819846894583, sampleRate), // +2.5 dB
        peaking (600.0, 1.2, 0.9172759353897796, sampleRate), // -1.5 dB
    };
    // Computed at a low host rate (the levelling's copy is), a corner at or above half the rate
    // would make its filter unstable: the response turned non-finite and the levelling lost its
    // cabinet. Such a filter shapes only what the rate cannot carry, so it is left out.
    constexpr double kPresenceHz = 3500.0, kLowPassHz = 6000.0;
    if (kPresenceHz < sampleRate / 2.0)
        filters.push_back (peaking (kPresenceHz, 1.5, 1.0901844923851276, sampleRate)); // +1.5 dB
    if (kLowPassHz < sampleRate / 2.0)
        filters.push_back (lowPass (kLowPassHz, 1.4142, sampleRate));

    std::vector<float> response ((size_t) kSyntheticLength);
    for (int i = 0; i < kSyntheticLength; ++i)
    {
        double value = i == 0 ? 1.0 : 0.0;
        for (auto& filter : filters)
            value = filter.process (value);
        const double window = (1.0 + std::cos (juce::MathConstants<double>::pi * i / (kSyntheticLength - 1))) / 2.0;
        response[(size_t) i] = (float) (value * window);
    }

    float peak = 0.0f;
    for (const auto sample : response)
        peak = std::max (peak, std::abs (sample));
    if (peak > 0.0f)
    {
        const double scale = kSyntheticPeak / peak;
        for (auto& sample : response)
            sample = (float) (sample * scale);
    }
    return response;
}

std::shared_ptr<IRProcessor> makeSyntheticCabIr (int blockSize, double sampleRate)
{
    auto processor = std::make_shared<IRProcessor>();
    if (! processor->loadSamples (computeSyntheticCabResponse (kSyntheticSampleRate), (int) kSyntheticSampleRate))
        return {};
    processor->prepare (blockSize, sampleRate);
    return processor;
}
} // namespace rigforge
