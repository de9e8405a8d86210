#pragma once

// A rational approximation of tanh, much cheaper than the library's and within about 1e-2 of
// it; it levels off near ±1 for large inputs.

#include <cmath>

namespace nam::activations
{
inline float fastTanh (float x) noexcept
{
    // The constants are exact float values (bit patterns 3F523BE9, 3F64AAB6, 401D2709,
    // 3F508C6D, 401C7BF8); models trained against this approximation depend on them.
    constexpr float kA = 0.82122666f;
    constexpr float kB = 0.89322984f;
    constexpr float kC = 2.4555075f;
    constexpr float kD = 0.8146427f;
    constexpr float kE = 2.4450665f;

    const float ax = std::fabs (x);
    const float x2 = x * x;
    const float numerator = ((ax * kA + kB) * x2 + (ax * kC + kC)) * x;
    const float denominator = std::fabs (x * kD * ax + x) * (x2 + kE) + kE;
    return numerator / denominator;
}

/** The logistic function built from the fast tanh: (fastTanh (x / 2) + 1) / 2. */
inline float fastSigmoid (float x) noexcept
{
    return (fastTanh (0.5f * x) + 1.0f) * 0.5f;
}
} // namespace nam::activations
