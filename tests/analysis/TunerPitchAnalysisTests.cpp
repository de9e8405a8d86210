// One pitch analysis on windows with known periods: exact periods, and plucked strings whose
// largest correlation sits at two or three periods.

#include <gtest/gtest.h>

#include "TunerTestSupport.h"
#include "analysis/TunerPitchAnalysis.h"
#include "support/Signals.h"

namespace rigforge::test
{
namespace
{
constexpr int kN = TunerPitchAnalysis::kWindowLength;
constexpr double kAnalysisRate = 22050.0; // 44.1 kHz input, every second sample

/** The last kN samples. */
std::vector<double> toWindow (const std::vector<float>& samples)
{
    return { samples.end() - kN, samples.end() };
}

/** The normalised autocorrelation straight from its definition. */
double directCorrelation (const std::vector<double>& y, int lag)
{
    double cross = 0.0, early = 0.0, late = 0.0;
    for (int i = 0; i + lag < kN; ++i)
    {
        cross += y[(size_t) i] * y[(size_t) (i + lag)];
        early += y[(size_t) i] * y[(size_t) i];
        late += y[(size_t) (i + lag)] * y[(size_t) (i + lag)];
    }
    return cross / std::sqrt (early * late);
}

/** The lag with the largest correlation between 450 Hz and 70 Hz. */
int largestCorrelationLag (const std::vector<double>& y, double rate)
{
    int bestLag = 0;
    double best = -2.0;
    for (int lag = (int) (rate / 450.0); lag <= (int) std::ceil (rate / 70.0); ++lag)
        if (const double c = directCorrelation (y, lag); c > best)
            best = c, bestLag = lag;
    return bestLag;
}

double centsBetween (double frequency, double reference) { return 1200.0 * std::log2 (frequency / reference); }

TEST (TunerPitchAnalysis, ExactPeriodOfAWholeNumberOfLags)
{
    // A period of exactly 100 lags: 220.5 Hz at 22050 Hz, with a few harmonics.
    std::vector<double> y ((size_t) kN);
    for (int i = 0; i < kN; ++i)
        y[(size_t) i] = std::sin (2.0 * kPi * i / 100.0) + 0.5 * std::sin (4.0 * kPi * i / 100.0 + 1.0)
                        + 0.25 * std::sin (6.0 * kPi * i / 100.0 + 2.0);

    TunerPitchAnalysis analysis;
    const auto pitch = analysis.analyse (y.data(), kAnalysisRate);
    ASSERT_TRUE (pitch.found);
    EXPECT_NEAR (pitch.frequency, 220.5, 0.01);
    EXPECT_NEAR (pitch.correlation, 1.0, 1e-9);
    for (int lag : { 60, 100, 150, 250 })
        EXPECT_NEAR (analysis.correlationAt (lag), directCorrelation (y, lag), 1e-9) << lag;
}

TEST (TunerPitchAnalysis, PeriodBetweenLagsIsRefinedByTheParabola)
{
    // 233 Hz: 94.64 lags. A parabola through the three lags around the peak of a pure sine's
    // correlation lands within a few hundredths of a lag.
    const auto y = toWindow (sine (233.0, kAnalysisRate, kN));
    TunerPitchAnalysis analysis;
    const auto pitch = analysis.analyse (y.data(), kAnalysisRate);
    ASSERT_TRUE (pitch.found);
    EXPECT_NEAR (centsBetween (pitch.frequency, 233.0), 0.0, 1.0);
}

struct StringWithFaultCase
{
    const char* name;
    double frequency;
    int periodsAtLargest; // where the largest correlation lies
};

class PeakChoiceTest : public testing::TestWithParam<StringWithFaultCase>
{
};

TEST_P (PeakChoiceTest, TakesThePeriodNotTheMultipleWithTheLargestCorrelation)
{
    const auto& c = GetParam();
    // 0.6 s into the note, once the strongly inharmonic top partials have faded.
    const int length = (int) (0.6 * kAnalysisRate) + kN;
    const auto y = toWindow (pluckedString (c.frequency, kAnalysisRate, length, 11, 20, 0.0001, 0.001f));
    const double period = kAnalysisRate / c.frequency;

    // The fixture shows the trap: the largest correlation is at a multiple of the period.
    EXPECT_NEAR (largestCorrelationLag (y, kAnalysisRate), c.periodsAtLargest * period, 1.0);

    TunerPitchAnalysis analysis;
    const auto pitch = analysis.analyse (y.data(), kAnalysisRate);
    ASSERT_TRUE (pitch.found);
    EXPECT_NEAR (centsBetween (pitch.frequency, c.frequency), 0.0, 1.0);
    EXPECT_GE (pitch.correlation, TunerPitchAnalysis::kPeakMargin * directCorrelation (y, (int) std::lround (c.periodsAtLargest * period)));
}

INSTANTIATE_TEST_SUITE_P (PluckedStrings, PeakChoiceTest,
                          testing::Values (StringWithFaultCase { "G3_not_G2", 196.0, 2 },
                                           StringWithFaultCase { "B3_not_E2", 246.94, 3 }),
                          [] (const auto& testCase) { return std::string (testCase.param.name); });

TEST (TunerPitchAnalysis, NothingFoundInSilenceOrNoise)
{
    TunerPitchAnalysis analysis;
    const std::vector<double> silence ((size_t) kN, 0.0);
    EXPECT_FALSE (analysis.analyse (silence.data(), kAnalysisRate).found);

    const auto noise = whiteNoise (kN, 9, 0.5f);
    const std::vector<double> y (noise.begin(), noise.end());
    EXPECT_FALSE (analysis.analyse (y.data(), kAnalysisRate).found);
}

TEST (TunerPitchAnalysis, QuietWindowAtTheFloorIsNotAnalysed)
{
    // RMS just under and just over -64 dB.
    TunerPitchAnalysis analysis;
    for (const auto& [rmsDb, expected] : { std::pair { -64.2, false }, std::pair { -63.8, true } })
    {
        const auto y = toWindow (sine (220.5, kAnalysisRate, kN, (float) (std::sqrt (2.0) * std::pow (10.0, rmsDb / 20.0))));
        EXPECT_EQ (analysis.analyse (y.data(), kAnalysisRate).found, expected) << rmsDb;
    }
}

TEST (TunerPitchAnalysis, NoRateNoAnalysis)
{
    const auto y = toWindow (sine (220.5, kAnalysisRate, kN));
    TunerPitchAnalysis analysis;
    EXPECT_FALSE (analysis.analyse (y.data(), 0.0).found);
    EXPECT_FALSE (analysis.analyse (y.data(), -1.0).found);
    EXPECT_FALSE (analysis.analyse (y.data(), 200.0).found); // lag range too short
}
} // namespace
} // namespace rigforge::test
