#pragma once

// Conversions between decibels and linear values. Each keeps the precision of its argument and
// divides by 20 (or 10, or 40) rather than multiplying by the reciprocal, so that a level computed
// here matches, bit for bit, one computed anywhere else in the rig.

#include <algorithm>
#include <cmath>

namespace rigforge
{
inline constexpr float kSilenceFloorDb = -100.0f;
inline constexpr float kMeterFloorDb = -120.0f;

/** 10^(dB/20): a level in dB as an amplitude factor. */
inline float decibelsToLinear (float dB) noexcept { return std::pow (10.0f, dB / 20.0f); }
inline double decibelsToLinear (double dB) noexcept { return std::pow (10.0, dB / 20.0); }

/** 20·log10(x): an amplitude (x > 0) in dB. */
inline float linearToDecibels (float x) noexcept { return 20.0f * std::log10 (x); }
inline double linearToDecibels (double x) noexcept { return 20.0 * std::log10 (x); }

/** 10^(dB/10): a level in dB as a mean square (power). */
inline float decibelsToMeanSquare (float dB) noexcept { return std::pow (10.0f, dB / 10.0f); }

/** 10·log10(m): a mean square (power, m > 0) in dB. */
inline double meanSquareToDecibels (double meanSquare) noexcept { return 10.0 * std::log10 (meanSquare); }

/** 10^(dB/20) as e^(dB·ln10/20): one exponential, cheap enough to run per sample. Its rounding
    differs from decibelsToLinear's, so a unit keeps to one of the two. */
inline float decibelsToLinearByExp (float dB) noexcept
{
    constexpr float kDecibelsToNepers = 0.11512925464970229f; // ln(10) / 20
    return std::exp (dB * kDecibelsToNepers);
}

/** 10^(dB/40): the amplitude A of the audio-cookbook peaking and shelving filters. */
inline double decibelsToShelfAmplitude (double dB) noexcept { return std::pow (10.0, dB / 40.0); }

/** 10^(dB/20); a target of -100 dB or less is silence. */
inline float decibelsToGain (float dB) noexcept { return dB <= kSilenceFloorDb ? 0.0f : decibelsToLinear (dB); }

/** Level in dB of a linear magnitude, floored at -120 dB. */
inline float gainToDecibels (float gain) noexcept
{
    return gain > 0.0f ? std::max (kMeterFloorDb, linearToDecibels (gain)) : kMeterFloorDb;
}
} // namespace rigforge
