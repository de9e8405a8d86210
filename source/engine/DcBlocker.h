#pragma once

// The DC blocker after the amplifier model: a one-pole high-pass (y = 0.995·y₋₁ + x − x₋₁) that
// removes the offset many captured amplifiers add, before the expander and the cabinet.

#include <cmath>

namespace rigforge
{
class DcBlocker
{
public:
    static constexpr float kPole = 0.995f;

    void reset() noexcept { previousInput = previousOutput = 0.0f; }

    void process (float* samples, int n) noexcept
    {
        for (int i = 0; i < n; ++i)
        {
            const float x = samples[i];
            const float y = kPole * previousOutput + x - previousInput;
            previousInput = x;
            previousOutput = y;
            samples[i] = y;
        }
        // One non-finite sample from a model would otherwise keep the filter silent for good.
        if (! std::isfinite (previousInput) || ! std::isfinite (previousOutput))
            reset();
    }

private:
    float previousInput = 0.0f;
    float previousOutput = 0.0f;
};
} // namespace rigforge
