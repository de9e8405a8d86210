#pragma once

// The largest block a model is reset for: the host block, or, when the model runs at a higher
// rate than the host and is converted to it, the converted block plus the converter's margin.

namespace rigforge
{
/** Extra frames a rate converter may deliver beyond the scaled block. */
inline constexpr int kResamplerMarginFrames = 88;
/** Models more than this many times faster than the host run unconverted at the host rate. */
inline constexpr double kMaximumResampleRatio = 2.0;

/** `modelRate` is the model's expected rate (-1 when unknown), `hostRate` and `hostBlockSize`
    those of the audio device. */
int maximumModelBlock (double modelRate, double hostRate, int hostBlockSize) noexcept;
} // namespace rigforge
