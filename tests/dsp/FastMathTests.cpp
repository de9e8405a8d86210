/*
 * Checks the single-precision fastTanh, fastExp and fastLog against double-precision std results.
 * Each test sweeps two million and one evenly spaced floats, keeps the worst error it finds and
 * compares that with a bound. It then checks exact or near-exact results at a few special inputs.
 */
#include <gtest/gtest.h>

#include <cmath>

#include "dsp/FastMath.h"

using namespace rigforge;

namespace
{
/** Calls `check (x)` at `count` evenly spaced points of [low, high] and at the ends. */
template <typename Check>
void sweep (double low, double high, int count, Check&& check)
{
    // The loop runs to count inclusive, so count + 1 points are checked. The arithmetic is done in
    // double before the cast, e.g. for [−12, 12] with count 2'000'000 the step is 1.2e-5.
    for (int i = 0; i <= count; ++i)
        check ((float) (low + (high - low) * i / count));
}
} // namespace

TEST (FastMath, TanhIsWithinFourTenMillionthsOfTheExactValue)
{
    double worstAbsolute = 0.0, worstRelative = 0.0;
    sweep (-12.0, 12.0, 2'000'000, [&] (float x) {
        const double exact = std::tanh ((double) x);
        const double error = std::abs (fastTanh (x) - exact);
        worstAbsolute = std::max (worstAbsolute, error);
        // Relative error is skipped where the exact value is zero (x = 0 in this sweep) to avoid
        // dividing by zero; the absolute bound still covers that point.
        if (exact != 0.0)
            worstRelative = std::max (worstRelative, error / std::abs (exact));
    });
    EXPECT_LT (worstAbsolute, 4.0e-7);
    EXPECT_LT (worstRelative, 4.0e-7);
    EXPECT_EQ (fastTanh (0.0f), 0.0f);
    EXPECT_NEAR (fastTanh (1.0e-6f), 1.0e-6f, 1.0e-12f);
    EXPECT_NEAR (fastTanh (1.0e30f), 1.0f, 4.0e-7f);
    EXPECT_NEAR (fastTanh (-1.0e30f), -1.0f, 4.0e-7f);
}

TEST (FastMath, ExpIsWithinThreeTenMillionthsRelative)
{
    double worst = 0.0;
    sweep (-86.0, 87.0, 2'000'000, [&] (float x) {
        const double exact = std::exp ((double) x);
        worst = std::max (worst, std::abs (fastExp (x) - exact) / exact);
    });
    EXPECT_LT (worst, 3.0e-7);
    EXPECT_EQ (fastExp (0.0f), 1.0f);
}

TEST (FastMath, LogIsWithinThreeTenMillionthsOfItsMagnitude)
{
    double worst = 0.0;
    const auto check = [&] (float x) {
        const double exact = std::log ((double) x);
        // The error is divided by |log x| but never by less than 1, so near x = 1, where log x
        // tends to 0, the error is judged absolutely.
        worst = std::max (worst, std::abs (fastLog (x) - exact) / std::max (1.0, std::abs (exact)));
    };
    sweep (1.0e-6, 4.0, 2'000'000, check);
    for (float x : { 1.0e-30f, 1.0e-20f, 0.5f, 1.0f, 1.41421356f, 2.0f, 1.0e10f, 3.0e38f })
        check (x);
    EXPECT_LT (worst, 3.0e-7);
    EXPECT_EQ (fastLog (1.0f), 0.0f);
}
