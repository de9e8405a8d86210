/*
 * Defines the per-value activations. Each class overrides only the raw-array apply, and its
 * using-declaration brings the base's matrix overloads back into scope, since overriding one
 * overload would otherwise hide them. Those overloads route a matrix's contiguous data into the
 * raw-array version.
 */
#pragma once

// The activation family whose every value depends only on itself: Tanh, Hardtanh, Fasttanh,
// ReLU, LeakyReLU, Sigmoid, SiLU, Hardswish, LeakyHardtanh and Softsign.

#include <algorithm>
#include <cmath>

#include "nam/activations/Activation.h"
#include "nam/activations/FastTanh.h"
#include "nam/isa/InstructionSet.h"

namespace nam::activations
{
/** Applies a per-value function over a contiguous array; the loops vectorise. */
template <typename Function>
inline void applyEach (float* data, long count, Function&& function) noexcept
{
    // Writes each result back in place over its input.
    for (long i = 0; i < count; ++i)
        data[i] = function (data[i]);
}

/** Eigen's vectorised single-precision tanh (compiled for the active instruction-set level):
    within 3e-7 of the C library's (a few ULP), several times faster, which is what keeps models
    that use the exact tanh playable. */
class ActivationTanh : public Activation
{
public:
    using Activation::apply;
    // The work goes to the instruction-set kernel table rather than to a loop here.
    void apply (float* data, long count) override { isa::kernels().tanh (data, count); }
};

class ActivationHardTanh : public Activation
{
public:
    using Activation::apply;
    void apply (float* data, long count) override
    {
        // Clamps into [-1, 1].
        applyEach (data, count, [] (float x) { return std::min (1.0f, std::max (-1.0f, x)); });
    }
};

class ActivationFastTanh : public Activation
{
public:
    using Activation::apply;
    void apply (float* data, long count) override { isa::kernels().fastTanh (data, count); }
};

class ActivationReLU : public Activation
{
public:
    using Activation::apply;
    void apply (float* data, long count) override
    {
        // Negative values become 0.
        applyEach (data, count, [] (float x) { return std::max (x, 0.0f); });
    }
};

class ActivationLeakyReLU : public Activation
{
public:
    explicit ActivationLeakyReLU (float negativeSlope) : slope (negativeSlope) {}
    using Activation::apply;
    void apply (float* data, long count) override
    {
        // Copying the slope into a local lets the lambda capture a plain float.
        const float s = slope;
        applyEach (data, count, [s] (float x) { return x > 0.0f ? x : x * s; });
    }
    float negativeSlope() const noexcept { return slope; }

private:
    float slope;
};

class ActivationSigmoid : public Activation
{
public:
    using Activation::apply;
    void apply (float* data, long count) override
    {
        // For very negative x, exp overflows to infinity and the result becomes 0 rather than NaN.
        applyEach (data, count, [] (float x) { return 1.0f / (1.0f + std::exp (-x)); });
    }
};

class ActivationSwish : public Activation
{
public:
    using Activation::apply;
    void apply (float* data, long count) override
    {
        // SiLU is x times the logistic of x.
        applyEach (data, count, [] (float x) { return (1.0f / (1.0f + std::exp (-x))) * x; });
    }
};

class ActivationHardSwish : public Activation
{
public:
    using Activation::apply;
    void apply (float* data, long count) override { applyEach (data, count, hardSwish); }

    static float hardSwish (float x) noexcept
    {
        if (x <= -3.0f)
            return 0.0f;
        if (x >= 3.0f)
            return x;
        // Inside (-3, 3) the value is x(x+3)/6, computed in double. For example, x = 1 gives 4/6,
        // about 0.667, and both ends meet the outer branches at 0 and 3.
        return (float) (((double) x + 3.0) * (double) x / 6.0);
    }
};

class ActivationLeakyHardTanh : public Activation
{
public:
    ActivationLeakyHardTanh (float minValue, float maxValue, float minSlope, float maxSlope)
        : minVal (minValue), maxVal (maxValue), belowSlope (minSlope), aboveSlope (maxSlope) {}
    using Activation::apply;
    void apply (float* data, long count) override
    {
        const float lo = minVal, hi = maxVal, sLo = belowSlope, sHi = aboveSlope;
        applyEach (data, count, [=] (float x)
                   {
                       // With bounds -1 and 1 and slope 0.01, x = -3 maps to (-3 + 1) * 0.01 - 1 =
                       // -1.02, and x = 3 maps to 1.02.
                       if (x < lo)
                           return (x - lo) * sLo + lo;
                       if (x > hi)
                           return (x - hi) * sHi + hi;
                       return x;
                   });
    }

private:
    float minVal, maxVal, belowSlope, aboveSlope;
};

class ActivationSoftsign : public Activation
{
public:
    using Activation::apply;
    void apply (float* data, long count) override
    {
        // The output stays inside (-1, 1); for example, x = 3 gives 0.75.
        applyEach (data, count, [] (float x) { return x / (std::fabs (x) + 1.0f); });
    }
};
} // namespace nam::activations
