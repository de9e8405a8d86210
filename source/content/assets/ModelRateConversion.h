#pragma once

// When a model runs at its own sample rate through rate converters, and the largest block it is
// then reset for. The model slots and every place that resets a model follow these same limits.

namespace rigforge
{
/** The expected rate of a model whose file does not state one. */
inline constexpr double kUnknownModelRate = -1.0;
/** Rates closer than this count as equal. */
inline constexpr double kSameRateToleranceHz = 0.5;
/** Models more than this many times faster than the host run unconverted at the host rate. */
inline constexpr double kMaximumResampleRatio = 2.0;
/** The rate converters take no rate below this. */
inline constexpr double kLowestConvertibleRate = 1.0;
/** Extra frames a rate converter may deliver beyond the scaled block. */
inline constexpr int kResamplerMarginFrames = 88;

/** Whether a model expecting `modelRate` (-1 when unknown) runs through rate converters on a host
    at `hostRate`: the rate is known and differs by more than the tolerance, and the model is at
    most twice as fast as the host; otherwise it runs at the host rate. */
bool runsConverted (double modelRate, double hostRate) noexcept;

/** The largest block the model is reset for: the host block, or, when the model is converted from
    a higher rate, the converted block plus the converter's margin. */
int maximumModelBlock (double modelRate, double hostRate, int hostBlockSize) noexcept;
} // namespace rigforge
