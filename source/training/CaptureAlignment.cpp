#include "training/CaptureAlignment.h"

#include <algorithm>
#include <cmath>
#include <limits>

namespace rigforge::training
{
namespace
{
double sampleAt (const std::vector<float>& samples, std::int64_t index) noexcept
{
    return index >= 0 && index < (std::int64_t) samples.size() ? (double) samples[(std::size_t) index] : 0.0;
}

/** The blips' correlations with the recording, added, at each lag from 0 to maxLatency. */
std::vector<double> blipCorrelations (const CaptureSignal& signal, const std::vector<float>& recorded, std::int64_t maxLatency)
{
    std::vector<double> scores ((std::size_t) maxLatency + 1, 0.0);
    for (std::int64_t lag = 0; lag <= maxLatency; ++lag)
    {
        double sum = 0.0;
        for (const auto& blip : signal.blips)
            for (std::size_t n = 0; n < blip.samples.size(); ++n)
                sum += (double) blip.samples[n] * sampleAt (recorded, blip.start + lag + (std::int64_t) n);
        scores[(std::size_t) lag] = sum;
    }
    return scores;
}
} // namespace

std::optional<Alignment> findAlignment (const CaptureSignal& signal, const std::vector<float>& recorded, std::int64_t maxLatency)
{
    if (maxLatency < 0 || signal.blips.empty())
        return std::nullopt;
    const auto scores = blipCorrelations (signal, recorded, maxLatency);
    const auto magnitude = [] (double score) { return std::abs (score); };
    const auto best = (std::int64_t) (std::max_element (scores.begin(), scores.end(),
                                                        [&] (double a, double b) { return magnitude (a) < magnitude (b); })
                                      - scores.begin());
    const double peak = magnitude (scores[(std::size_t) best]);
    if (! (peak > 0.0))
        return std::nullopt;
    // The next best lag away from the peak: a blip's correlation with itself is spread over
    // about its own length, so lags that close are part of the peak.
    const auto guard = (std::int64_t) signal.blips.front().samples.size();
    double runnerUp = 0.0;
    for (std::int64_t lag = 0; lag <= maxLatency; ++lag)
        if (std::abs (lag - best) > guard)
            runnerUp = std::max (runnerUp, magnitude (scores[(std::size_t) lag]));
    const double clarity = runnerUp > 0.0 ? peak / runnerUp : std::numeric_limits<double>::infinity();
    if (clarity < kClearPeak)
        return std::nullopt;
    return Alignment { best, scores[(std::size_t) best] < 0.0, clarity };
}
} // namespace rigforge::training
