#pragma once

// One pitch analysis of the tuner: the normalised autocorrelation of a 2048-sample window over the
// lags of the guitar's range, the choice of the period's peak and its parabolic refinement.

#include <vector>

#include "analysis/WindowAutocorrelation.h"

namespace rigforge
{
class TunerPitchAnalysis
{
public:
    static constexpr int kWindowLength = 2048;
    static constexpr double kLowestFrequency = 70.0;
    static constexpr double kHighestFrequency = 450.0;
    static constexpr double kSilenceLevelDb = -64.0;
    static constexpr double kMinimumCorrelation = 0.78;
    /** The period's peak is the highest lag of the first stretch of lags whose correlation comes
        this close to the largest one. A string's period usually falls between two lags while two
        or three periods land almost on a whole lag, so the largest value alone often sits an
        octave or a twelfth low; measured on plucked strings from D2 to A4 at 44.1 to 96 kHz,
        0.97 keeps clear of both without taking a part of the period for the whole. The search
        starts below the lag range, so that a pitch above the range is not reported as one of
        its subharmonics. */
    static constexpr double kPeakMargin = 0.97;

    struct Pitch
    {
        bool found = false;
        double frequency = 0.0;
        /** Normalised correlation at the chosen lag. */
        double correlation = 0.0;
    };

    TunerPitchAnalysis();

    /** Finds the pitch of `window` (kWindowLength samples at `analysisRate` Hz); allocation-free. */
    Pitch analyse (const double* window, double analysisRate) noexcept;

    /** The same analysis in up to four pieces, so that short audio blocks can share its work:
        start() does the first (the window's energies, and its own copy of the window), each
        runNextStage() the next (the forward transform, the inverse transform, the choice of the
        peak), until finished(); result() is then what analyse() returns. The two transforms
        are the largest pieces, about a third of the whole each, and fall in pieces of their own. */
    void start (const double* window, double analysisRate) noexcept;
    void runNextStage() noexcept;
    bool finished() const noexcept { return stage == Stage::finished; }
    Pitch result() const noexcept { return pitch; }
    /** Drops an analysis in progress; result() is then nothing found. */
    void cancel() noexcept;

    /** Correlation at `lag` from the latest analysis (0 outside its lag range). */
    double correlationAt (int lag) const noexcept;

private:
    enum class Stage
    {
        forwardTransform,
        inverseTransform,
        choosePitch,
        finished
    };

    /** Normalises the correlations in the lag range from the raw sums of products. */
    void normaliseCorrelations (int fromLag, int toLag) noexcept;
    Pitch choosePitch() const noexcept;
    /** The period's lag; below the lag range when the pitch is above it. */
    int choosePeakLag (int maxLag, double best) const noexcept;
    double refineLag (int lag, int minLag, int maxLag) const noexcept;

    std::vector<double> prefixEnergy; // prefixEnergy[i] = sum of window[0..i-1] squared
    std::vector<double> correlation; // by lag
    WindowAutocorrelation autocorrelation { kWindowLength };
    int firstLag = 0, lastLag = -1;

    Stage stage = Stage::finished;
    double rate = 0.0;
    int minimumLag = 0, maximumLag = 0; // the lag range of the guitar's notes at the analysis rate
    Pitch pitch;
};
} // namespace rigforge
