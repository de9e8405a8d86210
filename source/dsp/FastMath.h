#pragma once

// Float tanh, e^x and ln x written without branches or library calls, so that a loop over a block
// that uses them vectorises (the library's versions are calls the compiler cannot unroll into
// vector code). Each is within a few float roundings of the exact value (the tests measure it
// against the library), which is as close as the library's float versions come.

#include <algorithm>
#include <bit>
#include <cmath>
#include <cstdint>

namespace rigforge
{
/** tanh x within 4e-7 (absolute and relative): an odd rational function of degree 13/6, exact
    to float precision on |x| < 7.9, beyond which tanh x rounds to ±1 within that bound. */
inline float fastTanh (float x) noexcept
{
    constexpr float kClamp = 7.90531110763549805f;
    const float u = std::clamp (x, -kClamp, kClamp);
    const float u2 = u * u;
    float p = -2.76076847742355e-16f;
    p = p * u2 + 2.00018790482477e-13f;
    p = p * u2 - 8.60467152213735e-11f;
    p = p * u2 + 5.12229709037114e-08f;
    p = p * u2 + 1.48572235717979e-05f;
    p = p * u2 + 6.37261928875436e-04f;
    p = p * u2 + 4.89352455891786e-03f;
    float q = 1.19825839466702e-06f;
    q = q * u2 + 1.18534705686654e-04f;
    q = q * u2 + 2.26843463243900e-03f;
    q = q * u2 + 4.89352518554385e-03f;
    return u * p / q;
}

/** e^x within 3e-7 relative for -87 < x < 88 (the normal float range; outside it clamps):
    x = k·ln2 + r with |r| ≤ ln2/2, e^r by its Taylor series to r^7 (remainder below 6e-9),
    times 2^k built in the exponent bits. */
inline float fastExp (float x) noexcept
{
    constexpr float kLog2e = 1.44269504088896341f;
    constexpr float kLn2High = 0.693145751953125f; // ln 2 split so k·kLn2High is exact
    constexpr float kLn2Low = 1.42860682030941723e-06f;
    const float clamped = std::clamp (x, -87.0f, 88.0f);
    const float k = std::floor (clamped * kLog2e + 0.5f);
    const float r = (clamped - k * kLn2High) - k * kLn2Low;
    float p = 1.0f / 5040.0f;
    p = p * r + 1.0f / 720.0f;
    p = p * r + 1.0f / 120.0f;
    p = p * r + 1.0f / 24.0f;
    p = p * r + 1.0f / 6.0f;
    p = p * r + 0.5f;
    p = p * r + 1.0f;
    p = p * r + 1.0f;
    const auto scale = std::bit_cast<float> ((std::int32_t) (((std::int32_t) k + 127) << 23));
    return p * scale;
}

/** ln x within 3e-7 absolute for positive normal x: x = m·2^e with √½ ≤ m < √2, and
    ln m = 2·atanh s, s = (m − 1)/(m + 1), by its series to s^11 (|s| ≤ 0.172, remainder below 1e-10). */
inline float fastLog (float x) noexcept
{
    constexpr float kLn2 = 0.693147180559945309f;
    constexpr float kSqrtTwo = 1.41421356237309505f;
    const auto bits = std::bit_cast<std::int32_t> (x);
    float exponent = (float) (((bits >> 23) & 0xff) - 127);
    float m = std::bit_cast<float> ((bits & 0x007fffff) | 0x3f800000);
    const bool above = m > kSqrtTwo;
    m = above ? 0.5f * m : m;
    exponent = above ? exponent + 1.0f : exponent;
    const float s = (m - 1.0f) / (m + 1.0f);
    const float s2 = s * s;
    float p = 1.0f / 11.0f;
    p = p * s2 + 1.0f / 9.0f;
    p = p * s2 + 1.0f / 7.0f;
    p = p * s2 + 1.0f / 5.0f;
    p = p * s2 + 1.0f / 3.0f;
    p = p * s2 + 1.0f;
    return exponent * kLn2 + 2.0f * s * p;
}
} // namespace rigforge
