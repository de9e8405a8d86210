#pragma once

// The autocorrelation of a fixed-length window at every lag, from one forward and one inverse real
// FFT of twice the window's length (double precision, FFTW): a few microseconds instead of the
// hundreds that the lag-by-lag sums take at the tuner's lag range.

#include <vector>

namespace rigforge
{
class WindowAutocorrelation
{
public:
    /** Allocates and, the first time a length is used in the process, plans the transforms: not
        for the audio thread. */
    explicit WindowAutocorrelation (int windowLength);

    /** cross[lag] = sum over i of window[i]·window[i + lag] for lag 0 … windowLength − 1 (the
        window counts as zero outside itself). Allocation-free. */
    void compute (const double* window, double* cross) noexcept;

    /** The same in three stages, for spreading the work over several calls: load copies the
        window in, transformForward makes its power spectrum, transformInverse writes cross. */
    void load (const double* window) noexcept;
    void transformForward() noexcept;
    void transformInverse (double* cross) noexcept;

    int getWindowLength() const noexcept { return windowLength; }

private:
    int windowLength;
    int fftSize;
    void* forwardPlan = nullptr;
    void* inversePlan = nullptr;
    // Over-allocated so that the transforms can work on 64-byte aligned stretches of them, as
    // the plans were made; found again on each use, so that copies of this object stay valid.
    std::vector<double> timeStorage;
    std::vector<double> spectrumStorage;
};
} // namespace rigforge
