#include <gtest/gtest.h>

#include <cmath>
#include <complex>

#include "dsp/OnePole.h"
#include "support/Signals.h"

namespace
{
using namespace rigforge;
using rigforge::test::kPi;
using Complex = std::complex<double>;

constexpr double kRate = 48000.0;

// A step through a smoother with coefficient c, after n samples: 1 − (1 − c)^n, run sample by sample.
double stepAfter (double coefficient, int samples)
{
    double y = 0.0;
    for (int i = 0; i < samples; ++i)
        y += coefficient * (1.0 - y);
    return y;
}

TEST (OnePole, TimeConstantLeavesOneOverEAfterItsTime)
{
    for (const double seconds : { 0.0025, 0.01, 0.055 })
    {
        const int samples = (int) std::lround (seconds * kRate);
        EXPECT_NEAR (stepAfter (timeConstantCoefficient (seconds, kRate), samples), 1.0 - std::exp (-1.0), 1e-9) << seconds;
        EXPECT_NEAR (std::pow (timeConstantPole (seconds, kRate), samples), std::exp (-1.0), 1e-9) << seconds;
        EXPECT_NEAR (timeConstantPole (seconds, kRate) + timeConstantCoefficient (seconds, kRate), 1.0, 1e-15) << seconds;
    }
}

// |H| of y = p·y₋₁ + (1 − p)·x at f, from the transfer function.
double lowPassMagnitude (double pole, double hz)
{
    const Complex z1 = std::polar (1.0, -2.0 * kPi * hz / kRate);
    return std::abs ((1.0 - pole) / (1.0 - pole * z1));
}

// Far below Nyquist a one-pole low-pass is 3 dB down at its corner.
TEST (OnePole, CutoffPoleIsThreeDecibelsDownAtItsCorner)
{
    for (const double hz : { 20.0, 110.0, 350.0 })
    {
        EXPECT_NEAR (lowPassMagnitude (cutoffPole (hz, kRate), hz), std::sqrt (0.5), 2e-3) << hz;
        EXPECT_NEAR (lowPassMagnitude (1.0 - cutoffCoefficient (hz, kRate), hz), std::sqrt (0.5), 2e-3) << hz;
    }
    // An envelope's attack of T seconds is the low-pass with its corner at 1/T.
    EXPECT_NEAR (periodPole (0.18, kRate), cutoffPole (1.0 / 0.18, kRate), 1e-12);
}

// y = (y₋₁ + x − x₋₁)·a: 3 dB down at 1/(2π·RC).
TEST (OnePole, RcHighPassIsThreeDecibelsDownAtItsCorner)
{
    for (const double hz : { 30.0, 170.0 })
    {
        const double a = rcHighPassFactor (1.0 / (2.0 * kPi * hz), kRate);
        const Complex z1 = std::polar (1.0, -2.0 * kPi * hz / kRate);
        EXPECT_NEAR (std::abs (a * (1.0 - z1) / (1.0 - a * z1)), std::sqrt (0.5), 5e-3) << hz;
    }
}
} // namespace
