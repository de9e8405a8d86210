#include "analysis/TunerPitchAnalysis.h"

#include <algorithm>
#include <cmath>

#include <juce_core/juce_core.h>

#include "dsp/Decibels.h"

namespace rigforge
{
namespace
{
constexpr int kN = TunerPitchAnalysis::kWindowLength;
constexpr double kSmallestRoot = 1e-12;
constexpr double kFlatCurvature = 1e-6;
constexpr int kShortestLag = 2;

} // namespace

TunerPitchAnalysis::TunerPitchAnalysis()
    : prefixEnergy ((size_t) kN + 1, 0.0), correlation ((size_t) kN, 0.0)
{
}

double TunerPitchAnalysis::correlationAt (int lag) const noexcept
{
    return lag >= firstLag && lag <= lastLag ? correlation[(size_t) lag] : 0.0;
}

TunerPitchAnalysis::Pitch TunerPitchAnalysis::analyse (const double* window, double analysisRate) noexcept
{
    start (window, analysisRate);
    while (! finished())
        runNextStage();
    return result();
}

void TunerPitchAnalysis::cancel() noexcept
{
    stage = Stage::finished;
    pitch = {};
}

void TunerPitchAnalysis::start (const double* window, double analysisRate) noexcept
{
    jassert (window != nullptr);
    firstLag = 0;
    lastLag = -1;
    pitch = {};
    stage = Stage::finished;
    rate = analysisRate;
    if (! (analysisRate > 0.0))
        return;

    prefixEnergy[0] = 0.0;
    for (int i = 0; i < kN; ++i)
        prefixEnergy[(size_t) i + 1] = prefixEnergy[(size_t) i] + window[i] * window[i];

    const double levelDb = meanSquareToDecibels (prefixEnergy[kN] / kN);
    if (! (levelDb > kSilenceLevelDb))
        return;

    minimumLag = (int) std::floor (analysisRate / kHighestFrequency);
    if (minimumLag < 3)
        minimumLag = kShortestLag;
    maximumLag = (int) std::min ((double) kN - 1, std::ceil (analysisRate / kLowestFrequency));
    if (minimumLag + 2 >= maximumLag)
        return;

    autocorrelation.load (window);
    stage = Stage::forwardTransform;
}

void TunerPitchAnalysis::runNextStage() noexcept
{
    switch (stage)
    {
        case Stage::forwardTransform:
            autocorrelation.transformForward();
            stage = Stage::inverseTransform;
            break;
        case Stage::inverseTransform:
            // The sums of products at every lag at once, normalised in the next stage.
            autocorrelation.transformInverse (correlation.data());
            stage = Stage::choosePitch;
            break;
        case Stage::choosePitch:
            // The lags below the range are measured too: a pitch above the range shows there,
            // and its multiples inside the range must not be taken for a lower note.
            normaliseCorrelations (kShortestLag, maximumLag);
            pitch = choosePitch();
            stage = Stage::finished;
            break;
        case Stage::finished:
            break;
    }
}

TunerPitchAnalysis::Pitch TunerPitchAnalysis::choosePitch() const noexcept
{
    double best = -2.0;
    for (int lag = minimumLag; lag <= maximumLag; ++lag)
        best = std::max (best, correlation[(size_t) lag]);
    if (best < kMinimumCorrelation)
        return {};

    // A peak below the range is a pitch above it; one at the last lag may still be rising
    // towards a period beyond the range.
    const int lag = choosePeakLag (maximumLag, best);
    if (lag < minimumLag || lag >= maximumLag)
        return {};

    const double frequency = rate / refineLag (lag, minimumLag, maximumLag);
    if (! std::isfinite (frequency) || frequency > kHighestFrequency || frequency < kLowestFrequency)
        return {};

    return { true, frequency, correlation[(size_t) lag] };
}

void TunerPitchAnalysis::normaliseCorrelations (int fromLag, int toLag) noexcept
{
    firstLag = fromLag;
    lastLag = toLag;
    for (int lag = fromLag; lag <= toLag; ++lag)
    {
        const int overlap = kN - lag;
        const double cross = correlation[(size_t) lag];
        const double early = prefixEnergy[(size_t) overlap];
        const double late = prefixEnergy[kN] - prefixEnergy[(size_t) lag];
        const double root = std::sqrt (early * late);
        correlation[(size_t) lag] = root > kSmallestRoot ? cross / root : 0.0;
    }
}

int TunerPitchAnalysis::choosePeakLag (int maxLag, double best) const noexcept
{
    const double threshold = kPeakMargin * best;
    int lag = firstLag;

    // Past the lobe around lag 0, the first stretch of lags within the margin is the shortest
    // period's peak; its highest lag is the peak itself (noise can ripple the flanks of a broad
    // low-note peak).
    while (lag < maxLag && correlation[(size_t) lag] >= threshold)
        ++lag;
    while (lag < maxLag && correlation[(size_t) lag] < threshold)
        ++lag;

    int peak = lag;
    for (; lag <= maxLag && correlation[(size_t) lag] >= threshold; ++lag)
        if (correlation[(size_t) lag] > correlation[(size_t) peak])
            peak = lag;
    return peak;
}

double TunerPitchAnalysis::refineLag (int lag, int minLag, int maxLag) const noexcept
{
    if (lag <= minLag || lag >= maxLag)
        return lag;

    const double before = correlation[(size_t) lag - 1];
    const double at = correlation[(size_t) lag];
    const double after = correlation[(size_t) lag + 1];
    const double curvature = before - 2.0 * at + after;
    if (std::abs (curvature) <= kFlatCurvature)
        return lag;

    return lag + std::clamp (0.5 * (before - after) / curvature, -0.5, 0.5);
}
} // namespace rigforge
