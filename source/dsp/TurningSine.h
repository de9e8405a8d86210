#pragma once

// An LFO's sine for one block without a sine per sample: sin and cos of the phase are taken
// exactly at the block's start, then the pair is turned by the increment's sin and cos from
// sample to sample. The turn is exact but for rounding, which stays near 1e-14 over a block, and
// the next block starts again from an exact sine.

#include <cmath>

namespace rigforge
{
struct TurningSine
{
    double sine, cosine, stepSine, stepCosine;

    /** `phase` and `increment` in radians. */
    TurningSine (double phase, double increment) noexcept
        : sine (std::sin (phase)), cosine (std::cos (phase)), stepSine (std::sin (increment)), stepCosine (std::cos (increment))
    {
    }

    /** The sine at the current phase, then turns one increment on. */
    double next() noexcept
    {
        const double s = sine;
        sine = s * stepCosine + cosine * stepSine;
        cosine = cosine * stepCosine - s * stepSine;
        return s;
    }
};
} // namespace rigforge
