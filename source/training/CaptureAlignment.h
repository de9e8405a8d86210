#pragma once

// Where the capture signal's blips are in a recording of it: the latency of the player's
// interface and gear, to the sample, found by correlating the recording with each blip at every
// lag and adding the correlations, which agree only at the true lag.

#include <cstdint>
#include <optional>
#include <vector>

#include "training/CaptureSignal.h"

namespace rigforge::training
{
struct Alignment
{
    /** How many samples later than in the signal each sample comes in the recording. Through
        real gear this includes the gear's own delay of a few samples (its filters' group delay),
        never less than the interface's latency. */
    std::int64_t latency = 0;
    /** The gear turned the signal upside down (many amplifiers do): the trainer flips it back. */
    bool inverted = false;
    /** The best lag's correlation over the next best lag's away from it: above kClearPeak when
        the blips stand out. */
    double clarity = 0.0;
};

/** How far apart from the rest the true lag's correlation must stand. */
inline constexpr double kClearPeak = 3.0;

/** The lag (0 to `maxLatency` samples) at which the recording holds the signal's blips; none
    when no lag stands out (a recording of something else, or silence). Samples past the end of
    the recording count as silence. */
std::optional<Alignment> findAlignment (const CaptureSignal& signal, const std::vector<float>& recorded, std::int64_t maxLatency);
} // namespace rigforge::training
