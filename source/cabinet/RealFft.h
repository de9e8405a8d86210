#pragma once

// The FFT layer of the convolution engine: real forward and inverse transforms of one power-of-two
// size with spectra in split form (N/2 + 1 real parts and N/2 + 1 imaginary parts), backed by
// FFTW's single-precision library.

namespace rigforge
{
class RealFft
{
public:
    /** `size` is a power of two, at least 2. Plans are made once per size for the whole process
        (on the first use of that size, which takes a moment) and shared by every RealFft. */
    explicit RealFft (int size);

    int getSize() const noexcept { return size; }
    int getNumBins() const noexcept { return size / 2 + 1; }

    /** X[k] = sum over n of x[n]·e^(−2πikn/N), k = 0 … N/2, without scaling. `time` is left as it
        is. Every pointer must be 64-byte aligned (AlignedFloats) and the arrays distinct. */
    void forward (const float* time, float* re, float* im) const noexcept;

    /** x[n] = sum over all N bins of X[k]·e^(2πikn/N), the spectrum extended by symmetry: N times
        the inverse DFT. The imaginary parts of bins 0 and N/2 are ignored. The spectrum is used as
        scratch and left undefined. Alignment as for forward. */
    void inverse (float* re, float* im, float* time) const noexcept;

private:
    int size;
    void* forwardPlan = nullptr;
    void* inversePlan = nullptr;
};

/** acc += a·b for `count` complex values in split form. */
void multiplyAccumulate (const float* aRe, const float* aIm, const float* bRe, const float* bIm,
                         float* accRe, float* accIm, int count) noexcept;
} // namespace rigforge
