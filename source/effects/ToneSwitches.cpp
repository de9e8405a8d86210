#include "effects/ToneSwitches.h"

#include <cmath>

#include "dsp/Decibels.h"
#include "dsp/FastMath.h"
#include "dsp/OnePole.h"

namespace rigforge
{
namespace
{
/** Sweeten below this only updates the settings; the signal passes. */
constexpr double kAudibleSweeten = 1.0e-4;
constexpr double kShelfSlopeDivisor = 1.414;
constexpr double kMinimumLowPassHz = 6000.0;
constexpr double kMaximumLowPassFraction = 0.45;

CookbookBiquad::Coefficients shelf (bool high, double frequency, double gainDb, double sampleRate) noexcept
{
    const double A = decibelsToShelfAmplitude (gainDb);
    const double w = CookbookBiquad::omega (frequency, sampleRate);
    const double beta = 2.0 * std::sqrt (A) * std::sin (w) / kShelfSlopeDivisor;
    return high ? CookbookBiquad::highShelf (w, A, beta) : CookbookBiquad::lowShelf (w, A, beta);
}

CookbookBiquad::Coefficients bell (double frequency, double gainDb, double alphaDivisor, double sampleRate) noexcept
{
    const double A = decibelsToShelfAmplitude (gainDb);
    const double w = CookbookBiquad::omega (frequency, sampleRate);
    return CookbookBiquad::peaking (w, A, std::sin (w) / alphaDivisor);
}

bool isActive (const ToneSwitches::Settings& s, double sweeten, double threshold) noexcept
{
    return s.deep || s.bright || sweeten > threshold;
}
} // namespace

ToneSwitches::Voicing ToneSwitches::voicingFor (const Settings& settings, double rate) noexcept
{
    const double x = juce::jlimit (0.0, 1.0, (double) settings.sweeten);
    const double d = settings.deep ? 1.0 : 0.0;
    const double b = settings.bright ? 1.0 : 0.0;

    Voicing v;
    v.drive = 1.35 * x + 1.0 + 0.22 * d;
    v.mix = 0.3 * x + 0.48;
    v.gain = 1.0 / (0.1 * b + 0.46 * x + 1.0 + 0.18 * d);

    const double requestedCutoff = 700.0 * x + (settings.bright ? 12800.0 : 9200.0);
    v.lowPassCutoffHz = requestedCutoff < kMinimumLowPassHz ? kMinimumLowPassHz
                                                            : std::min (kMaximumLowPassFraction * rate, requestedCutoff);
    v.lowPassPole = cutoffPole (v.lowPassCutoffHz, rate);

    v.filters[0] = shelf (false, 175.0, 1.8 * x + 4.2 * d, rate);
    v.filters[1] = bell (360.0, 2.6 * x + 1.6 * d, 1.64, rate);
    v.filters[2] = bell (2850.0, -(1.05 * x + 0.45 * b), 1.8, rate);
    v.filters[3] = shelf (true, settings.bright ? 3800.0 : 5200.0, 1.35 * x + 3.2 * b, rate);
    return v;
}

void ToneSwitches::prepare (double newSampleRate)
{
    sampleRate = newSampleRate;
    current = {};
    for (auto& side : sides)
    {
        for (auto& filter : side.filters)
            filter.reset();
        side.lowPass = 0.0f;
    }
}

void ToneSwitches::process (float* left, float* right, int numSamples, const Settings& settings) noexcept
{
    jassert ((left != nullptr && right != nullptr) || numSamples <= 0);
    const double sweeten = juce::jlimit (0.0f, 1.0f, settings.sweeten);
    if (! isActive (settings, sweeten, 0.0) || sampleRate <= 0.0)
        return;

    current = voicingFor (settings, sampleRate);
    for (auto& side : sides)
        for (size_t f = 0; f < side.filters.size(); ++f)
            side.filters[f].setCoefficients (current.filters[f]);

    if (! isActive (settings, sweeten, kAudibleSweeten))
        return;
    // In pieces of at most 128 samples, the size of the scratch buffer processSide keeps on the stack.
    constexpr int chunk = 128;
    for (int start = 0; start < numSamples; start += chunk)
    {
        const int n = std::min (chunk, numSamples - start);
        processSide (sides[0], left + start, n);
        processSide (sides[1], right + start, n);
    }
}

void ToneSwitches::processSide (Side& side, float* samples, int numSamples) noexcept
{
    // Three passes over at most 128 samples: the filters (a recurrence), the saturation (which
    // vectorises on its own), then the low-pass (a recurrence) and the mix.
    std::array<float, 128> filtered;
    jassert (numSamples <= (int) filtered.size());
    auto chain = side.filters;
    for (int i = 0; i < numSamples; ++i)
    {
        float y = samples[i];
        for (auto& filter : chain)
            y = filter.processSample (y);
        filtered[(size_t) i] = y;
    }
    side.filters = chain;

    const auto drive = (float) current.drive;
    for (int i = 0; i < numSamples; ++i)
        filtered[(size_t) i] = fastTanh (drive * filtered[(size_t) i]);

    const auto mix = (float) current.mix;
    const auto gain = (float) current.gain;
    const auto pole = (float) current.lowPassPole;
    float lowPass = side.lowPass;
    for (int i = 0; i < numSamples; ++i)
    {
        lowPass = (1.0f - pole) * filtered[(size_t) i] + pole * lowPass;
        samples[i] = ((1.0f - mix) * samples[i] + mix * lowPass) * gain;
    }
    side.lowPass = lowPass;
}
} // namespace rigforge
