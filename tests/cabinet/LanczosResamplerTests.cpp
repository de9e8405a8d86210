// The streaming Lanczos converter: its ratio over long runs, a sine's frequency and level through
// a round trip, exact delays at equal rates, and its start-up and rate handling.

#include <cmath>
#include <limits>

#include <gtest/gtest.h>

#include "cabinet/LanczosResampler.h"
#include "support/Signals.h"

namespace rigforge::test
{
namespace
{
/** Streams `input` through in blocks as the model stage does: push, pull what is ready, rebase. */
std::vector<double> convert (LanczosResampler& resampler, const std::vector<double>& input, int blockSize)
{
    std::vector<double> output;
    std::vector<double> pulled ((size_t) (4 * blockSize + 64));
    for (size_t start = 0; start < input.size(); start += (size_t) blockSize)
    {
        const int n = (int) std::min ((size_t) blockSize, input.size() - start);
        resampler.push (input.data() + start, n);
        const int produced = resampler.pull (pulled.data(), (int) pulled.size());
        output.insert (output.end(), pulled.begin(), pulled.begin() + produced);
        resampler.rebase();
    }
    return output;
}

std::vector<double> sineWave (double frequency, double rate, int length, double amplitude)
{
    std::vector<double> samples ((size_t) length);
    for (int i = 0; i < length; ++i)
        samples[(size_t) i] = amplitude * std::sin (2.0 * kPi * frequency * i / rate);
    return samples;
}

/** Least-squares fit of a sine and cosine at `frequency`: the amplitude, and the RMS of what the
    fit leaves over relative to it (small only if the frequency is right). */
std::pair<double, double> fitSine (const std::vector<double>& x, size_t first, size_t last, double frequency, double rate)
{
    double ss = 0, cc = 0, sc = 0, xs = 0, xc = 0;
    for (size_t i = first; i < last; ++i)
    {
        const double s = std::sin (2.0 * kPi * frequency * (double) i / rate), c = std::cos (2.0 * kPi * frequency * (double) i / rate);
        ss += s * s, cc += c * c, sc += s * c, xs += x[i] * s, xc += x[i] * c;
    }
    const double det = ss * cc - sc * sc;
    const double a = (xs * cc - xc * sc) / det, b = (xc * ss - xs * sc) / det;
    double residual = 0;
    for (size_t i = first; i < last; ++i)
    {
        const double fitted = a * std::sin (2.0 * kPi * frequency * (double) i / rate) + b * std::cos (2.0 * kPi * frequency * (double) i / rate);
        residual += (x[i] - fitted) * (x[i] - fitted);
    }
    const double amplitude = std::hypot (a, b);
    return { amplitude, std::sqrt (residual / (double) (last - first)) / amplitude };
}

TEST (LanczosResampler, ReducesTheRatioAndKeepsItOverALongRun)
{
    LanczosResampler resampler (48000.0, 44100.0);
    EXPECT_EQ (resampler.getUpFactor(), 147);
    EXPECT_EQ (resampler.getDownFactor(), 160);

    // Twenty seconds in blocks of 333: far past the ring's length and many rebases.
    const std::vector<double> input (960000, 0.25);
    const auto output = convert (resampler, input, 333);
    const double expected = (double) input.size() * 147.0 / 160.0;
    EXPECT_GE ((double) output.size(), expected - 14.0); // only the look-ahead is held back
    EXPECT_LE ((double) output.size(), expected);
    EXPECT_NEAR (output.back(), 0.25, 1e-3);
}

TEST (LanczosResampler, ASineThereAndBackKeepsItsFrequencyAndLevel)
{
    for (const double frequency : { 100.0, 1000.0, 5000.0, 12000.0, 18000.0 })
    {
        SCOPED_TRACE (frequency);
        LanczosResampler down (48000.0, 44100.0), up (44100.0, 48000.0);
        const auto input = sineWave (frequency, 48000.0, 96000, 0.5);
        const auto there = convert (down, input, 256);
        const auto back = convert (up, there, 235);

        const auto [amplitudeThere, residualThere] = fitSine (there, 2000, there.size() - 100, frequency, 44100.0);
        const auto [amplitudeBack, residualBack] = fitSine (back, 4000, back.size() - 100, frequency, 48000.0);
        EXPECT_NEAR (toDb (amplitudeThere / 0.5), 0.0, 0.1);
        EXPECT_NEAR (toDb (amplitudeBack / 0.5), 0.0, 0.1);
        EXPECT_LT (residualThere, 3e-3); // −50 dB: anything but the same frequency leaves ~1
        EXPECT_LT (residualBack, 3e-3);
    }
}

TEST (LanczosResampler, EqualRatesGiveTheInputOneSampleLate)
{
    // Every output falls on an input sample (the kernel's last table row): exact copies.
    LanczosResampler resampler (48000.0, 48000.0);
    const auto input = sineWave (1234.5, 48000.0, 5000, 0.9);
    const auto output = convert (resampler, input, 64);
    ASSERT_GT (output.size(), 4900u);
    EXPECT_NEAR (output[0], 0.0, 1e-12);
    for (size_t k = 1; k < output.size(); ++k)
        ASSERT_NEAR (output[k], input[k - 1], 1e-12) << k;
}

TEST (LanczosResampler, GivesNothingUntilMoreThanThirteenInputsAreBuffered)
{
    LanczosResampler resampler (44100.0, 48000.0);
    const std::vector<double> samples (13, 1.0);
    resampler.push (samples.data(), 13);
    EXPECT_FALSE (resampler.canPull());
    resampler.push (samples.data(), 1);
    EXPECT_TRUE (resampler.canPull());

    resampler.reset();
    EXPECT_FALSE (resampler.canPull());
}

TEST (LanczosResampler, AfterAResetOrARateSwitchItConvertsAsIfNew)
{
    // A long loud run leaves every sample of the ring dirty (and the write position anywhere);
    // what follows a reset or a switch of rates must be what a new converter makes, bit for bit.
    const auto noise = whiteNoise (300000, 21u);
    const std::vector<double> loud (noise.begin(), noise.end());
    const auto quiet = sineWave (440.0, 48000.0, 20000, 0.3);
    const std::pair<double, double> ratePairs[] = { { 48000.0, 44100.0 }, { 44100.0, 48000.0 }, { 48000.0, 96000.0 },
                                                    { 96000.0, 48000.0 }, { 48000.0, 48000.0 } };
    for (const auto& [from, to] : ratePairs)
    {
        SCOPED_TRACE (std::to_string (from) + " to " + std::to_string (to));
        LanczosResampler fresh (from, to);
        const auto expected = convert (fresh, quiet, 64);

        LanczosResampler used (from, to);
        convert (used, loud, 61);
        used.reset();
        EXPECT_EQ (convert (used, quiet, 64), expected);

        LanczosResampler switched (to, from);
        convert (switched, loud, 67);
        switched.setRates (from, to);
        EXPECT_EQ (convert (switched, quiet, 64), expected);
    }
}

TEST (LanczosResampler, TruncatesNonIntegerRatesWithAMessage)
{
    testing::internal::CaptureStderr();
    const LanczosResampler resampler (44100.5, 48000.0);
    EXPECT_EQ (testing::internal::GetCapturedStderr(), "LanczosResampler: non-integer sample rate 44100.5, truncating\n");
    EXPECT_EQ (resampler.getUpFactor(), 160);
    EXPECT_EQ (resampler.getDownFactor(), 147);
}

TEST (LanczosResampler, SwitchingRatesReportsTruncationsAndRefusesWithoutThrowing)
{
    static_assert (noexcept (std::declval<LanczosResampler&>().setRates (1.0, 1.0)));
    LanczosResampler resampler (48000.0, 48000.0);

    testing::internal::CaptureStderr();
    const auto truncated = resampler.setRates (44100.5, 48000.25);
    EXPECT_EQ (testing::internal::GetCapturedStderr(), ""); // the caller tells, from another thread
    EXPECT_TRUE (truncated.accepted);
    ASSERT_EQ (truncated.truncatedCount, 2);
    EXPECT_EQ (truncated.truncatedRates[0], 44100.5);
    EXPECT_EQ (truncated.truncatedRates[1], 48000.25);
    EXPECT_EQ (resampler.getUpFactor(), 160);
    EXPECT_EQ (resampler.getDownFactor(), 147);

    for (const double rate : { 0.0, -44100.0, 0.5, std::nan (""), std::numeric_limits<double>::infinity(), 1.0e300 })
    {
        const auto refused = resampler.setRates (rate, 48000.0);
        EXPECT_FALSE (refused.accepted) << rate;
        EXPECT_EQ (resampler.getUpFactor(), 160) << rate; // unchanged
        EXPECT_EQ (resampler.getDownFactor(), 147) << rate;
    }
    const auto whole = resampler.setRates (96000.0, 48000.0);
    EXPECT_TRUE (whole.accepted);
    EXPECT_EQ (whole.truncatedCount, 0);
    EXPECT_EQ (resampler.getUpFactor(), 1);
    EXPECT_EQ (resampler.getDownFactor(), 2);
    EXPECT_EQ (LanczosResampler::nonIntegerRateLine (44100.5), "LanczosResampler: non-integer sample rate 44100.5, truncating");
}

TEST (LanczosResampler, RefusesRatesBelowOneHertz)
{
    for (const double rate : { 0.0, -44100.0, 0.5, std::nan ("") })
        EXPECT_THROW (LanczosResampler (rate, 48000.0), std::invalid_argument) << rate;
}
} // namespace
} // namespace rigforge::test
