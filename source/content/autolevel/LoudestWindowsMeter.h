#pragma once

// The level of a rendered phrase: the mean level of its loudest 0.125 s windows, so that pauses
// between the notes do not pull it down.

#include <optional>
#include <vector>

namespace rigforge::autolevel
{
class LoudestWindowsMeter
{
public:
    static constexpr double kWindowSeconds = 0.125;
    static constexpr int kLoudestWindowCount = 6;
    static constexpr double kWindowFloorDb = -120.0;

    explicit LoudestWindowsMeter (double sampleRate);

    /** Adds samples; a non-finite sample counts as silence. */
    void add (const float* samples, int count);
    void add (const double* samples, int count);

    /** The mean of the loudest windows' levels in dB (a final partial window included); none
        when nothing was added. */
    std::optional<double> level() const;

    int windowLength() const noexcept { return windowSamples; }

private:
    void addSample (double x);
    static double windowLevelDb (double sumOfSquares, int count);

    int windowSamples;
    double runningSum = 0.0;
    int runningCount = 0;
    std::vector<double> windowLevels;
};
} // namespace rigforge::autolevel
