#pragma once

// A second-order filter in direct form I with normalised coefficients (a0 = 1), as the drive
// pedals' tone filters use it. Changing the coefficients keeps the filter's memories.

namespace rigforge
{
class DriveBiquad
{
public:
    struct Coefficients
    {
        float b0 = 1.0f, b1 = 0.0f, b2 = 0.0f, a1 = 0.0f, a2 = 0.0f;
    };

    void setCoefficients (const Coefficients& newCoefficients) noexcept { c = newCoefficients; }
    const Coefficients& coefficients() const noexcept { return c; }

    void reset() noexcept { x1 = x2 = y1 = y2 = 0.0f; }

    float processSample (float x) noexcept
    {
        const float y = c.b0 * x + c.b1 * x1 + c.b2 * x2 - c.a1 * y1 - c.a2 * y2;
        x2 = x1;
        x1 = x;
        y2 = y1;
        y1 = y;
        return y;
    }

private:
    Coefficients c;
    float x1 = 0.0f, x2 = 0.0f, y1 = 0.0f, y2 = 0.0f;
};
} // namespace rigforge
