#pragma once

// Coefficients of one-pole filters, smoothers and envelope followers, in double precision. A unit
// that runs in float casts the result, or the difference from 1, exactly where it always has:
// (float) (1 - p) and 1 - (float) p round differently.
//
// A pole p keeps p of the memory each sample (y = p·y + (1 − p)·x); its coefficient 1 − p is the
// share that moves towards the input (y += c·(x − y)).

#include <cmath>
#include <juce_core/juce_core.h>

namespace rigforge
{
/** e^(−1/(τ·fs)): after τ seconds a step has 1/e of its way left to go. */
inline double timeConstantPole (double seconds, double sampleRate) noexcept
{
    return std::exp (-1.0 / (seconds * sampleRate));
}

/** 1 − e^(−1/(τ·fs)): after τ seconds a step has covered 1 − 1/e of its way. */
inline double timeConstantCoefficient (double seconds, double sampleRate) noexcept
{
    return 1.0 - std::exp (-1.0 / (seconds * sampleRate));
}

/** e^(−2π·f/fs): the pole of a one-pole low-pass (or, as x − x₋₁ + p·y₋₁, high-pass) with its
    corner at f. */
inline double cutoffPole (double hz, double sampleRate) noexcept
{
    return std::exp (-juce::MathConstants<double>::twoPi * hz / sampleRate);
}

/** 1 − e^(−2π·f/fs): the coefficient of a one-pole low-pass with its corner at f. */
inline double cutoffCoefficient (double hz, double sampleRate) noexcept
{
    return 1.0 - std::exp (-juce::MathConstants<double>::twoPi * hz / sampleRate);
}

/** e^(−2π/(T·fs)): the pole of a one-pole low-pass whose corner is 1/T, for an envelope
    follower whose attack or release is given as the period T. */
inline double periodPole (double periodSeconds, double sampleRate) noexcept
{
    return std::exp (-juce::MathConstants<double>::twoPi / (periodSeconds * sampleRate));
}

/** RC/(RC + 1/fs): the factor of an analogue-style RC high-pass, y = (y₋₁ + x − x₋₁)·factor. */
inline double rcHighPassFactor (double timeConstantSeconds, double sampleRate) noexcept
{
    return timeConstantSeconds / (1.0 / sampleRate + timeConstantSeconds);
}
} // namespace rigforge
