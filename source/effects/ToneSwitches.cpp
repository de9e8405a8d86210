#include "effects/ToneSwitches.h"

#include <cmath>

#include "dsp/Decibels.h"
#include "dsp/FastMath.h"
#include "dsp/OnePole.h"
#include "nam/isa/FmaCopies.h"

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
    designed = false;
    memories = {};
    lowPasses = {};
}

void ToneSwitches::process (float* left, float* right, int numSamples, const Settings& settings) noexcept
{
    // Recurrences of multiply-adds (filters, envelopes, LFOs), sample after sample.
    nam::isa::runBestCopy ([&] () RIGFORGE_LOOP_BODY {
        jassert ((left != nullptr && right != nullptr) || numSamples <= 0);
        const double sweeten = juce::jlimit (0.0f, 1.0f, settings.sweeten);
        if (! isActive (settings, sweeten, 0.0) || sampleRate <= 0.0)
            return;

        // The same settings give the same voicing: it is designed again only when one of them moves.
        const bool changed = ! designed || settings.sweeten != designedFor.sweeten || settings.deep != designedFor.deep
                             || settings.bright != designedFor.bright;
        if (changed)
        {
            current = voicingFor (settings, sampleRate);
            designedFor = settings;
            designed = true;
        }

        if (! isActive (settings, sweeten, kAudibleSweeten))
            return;
        // In pieces of at most 128 samples, the size of the scratch buffers kept on the stack. Three
        // passes: the filters (recurrences, both sides as one vector), the saturation (which
        // vectorises on its own), then the low-pass (a recurrence) and the mix.
        constexpr int chunk = 128;
        std::array<float, chunk> filteredLeft, filteredRight;
        const auto drive = (float) current.drive;
        for (int start = 0; start < numSamples; start += chunk)
        {
            const int n = std::min (chunk, numSamples - start);
            runFilters (left + start, right + start, filteredLeft.data(), filteredRight.data(), n);
            for (int i = 0; i < n; ++i)
            {
                filteredLeft[(size_t) i] = fastTanh (drive * filteredLeft[(size_t) i]);
                filteredRight[(size_t) i] = fastTanh (drive * filteredRight[(size_t) i]);
            }
            runLowPassAndMix (left + start, right + start, filteredLeft.data(), filteredRight.data(), n);
        }
    });
}

void ToneSwitches::runFilters (float* left, float* right, float* filteredLeft, float* filteredRight, int numSamples) noexcept
{
    // Each filter's output is rounded to float before the next filter takes it, as a chain of
    // float-in, float-out biquads rounds; the arithmetic inside each filter is double.
    using FloatPair = float __attribute__ ((vector_size (8)));
    auto m = memories;
    const auto& c = current.filters;
    for (int i = 0; i < numSamples; ++i)
    {
        Pair x = { (double) left[i], (double) right[i] };
        for (size_t f = 0; f < m.size(); ++f)
        {
            const Pair y = c[f].b0 * x + c[f].b1 * m[f].x1 + c[f].b2 * m[f].x2 - c[f].a1 * m[f].y1 - c[f].a2 * m[f].y2;
            m[f].x2 = m[f].x1;
            m[f].x1 = x;
            m[f].y2 = m[f].y1;
            m[f].y1 = y;
            x = __builtin_convertvector (__builtin_convertvector (y, FloatPair), Pair);
        }
        filteredLeft[i] = (float) x[0];
        filteredRight[i] = (float) x[1];
    }
    memories = m;
}

void ToneSwitches::runLowPassAndMix (float* left, float* right, const float* saturatedLeft, const float* saturatedRight,
                                     int numSamples) noexcept
{
    // Both sides in one loop, so their low-pass recurrences overlap.
    const auto mix = (float) current.mix;
    const auto gain = (float) current.gain;
    const auto pole = (float) current.lowPassPole;
    float l = lowPasses[0], r = lowPasses[1];
    for (int i = 0; i < numSamples; ++i)
    {
        l = (1.0f - pole) * saturatedLeft[i] + pole * l;
        r = (1.0f - pole) * saturatedRight[i] + pole * r;
        left[i] = ((1.0f - mix) * left[i] + mix * l) * gain;
        right[i] = ((1.0f - mix) * right[i] + mix * r) * gain;
    }
    lowPasses = { l, r };
}
} // namespace rigforge
