#pragma once

// An LFO's sine for one block without a sine per sample: sin and cos of the phase are taken
// exactly at the block's start, then the pair is turned by the increment's sin and cos from
// sample to sample. The turn is exact but for rounding, which stays near 1e-14 over a block, and
// the next block starts again from an exact sine.

#include <cmath>

#include <juce_core/juce_core.h>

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

namespace rigforge
{
/** A sine LFO whose samples do not depend on how the signal is cut into blocks: the phase
    advances (and wraps) sample by sample, and the turning pair starts again from the exact sine
    of the phase every kExactEvery samples counted from reset(), not at each block's start. A new
    increment (a knob moved) restarts the pair at once. */
class SampleCountedSine
{
public:
    static constexpr int kExactEvery = 64;

    void reset (double increment) noexcept
    {
        phase = 0.0;
        count = 0;
        setIncrement (increment);
    }

    void setIncrement (double increment) noexcept
    {
        if (increment == turn.increment)
            return;
        turn.increment = increment;
        turn.stepSine = std::sin (increment);
        turn.stepCosine = std::cos (increment);
        count = 0;
    }

    /** The sine at the current phase, then advances the phase one sample. */
    double next() noexcept
    {
        static_assert ((kExactEvery & (kExactEvery - 1)) == 0);
        if (count == 0)
        {
            turn.sine = std::sin (phase);
            turn.cosine = std::cos (phase);
        }
        count = (count + 1) & (kExactEvery - 1);
        const double s = turn.sine;
        turn.sine = s * turn.stepCosine + turn.cosine * turn.stepSine;
        turn.cosine = turn.cosine * turn.stepCosine - s * turn.stepSine;
        constexpr double kTwoPi = juce::MathConstants<double>::twoPi;
        phase += turn.increment;
        if (phase > kTwoPi)
            phase -= kTwoPi;
        return s;
    }

    /** Radians, 0..2π: the phase of the next sample. */
    double currentPhase() const noexcept { return phase; }

private:
    struct Turn
    {
        double sine = 0.0, cosine = 1.0, stepSine = 0.0, stepCosine = 1.0, increment = -1.0;
    } turn;
    double phase = 0.0;
    int count = 0;
};
} // namespace rigforge
