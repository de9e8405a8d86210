// The FFT layer against the DFT's definition: unscaled forward transform, N-times inverse, and the
// split-complex multiply-accumulate.

#include <cmath>
#include <complex>
#include <gtest/gtest.h>

#include "cabinet/AlignedFloats.h"
#include "cabinet/RealFft.h"
#include "support/Signals.h"

namespace rigforge::test
{
namespace
{
// The forward transform is checked against the direct sum of x[n]·e^(−2πikn/N) with no 1/N factor,
// over all N/2 + 1 bins. The tolerance grows with √N because rounding errors add up over N terms.
TEST (RealFft, ForwardIsTheUnscaledDft)
{
    for (const int size : { 2, 16, 1024 })
    {
        SCOPED_TRACE (size);
        const RealFft fft (size);
        ASSERT_EQ (fft.getNumBins(), size / 2 + 1);
        const auto signal = whiteNoise (size, 21u);
        AlignedFloats time ((size_t) size), re ((size_t) fft.getNumBins()), im ((size_t) fft.getNumBins());
        std::copy (signal.begin(), signal.end(), time.data());

        fft.forward (time.data(), re.data(), im.data());

        for (int k = 0; k < fft.getNumBins(); ++k)
        {
            std::complex<double> expected;
            for (int n = 0; n < size; ++n)
                expected += (double) signal[(size_t) n] * std::polar (1.0, -2.0 * kPi * k * n / size);
            EXPECT_NEAR (re[(size_t) k], expected.real(), 1e-4 * std::sqrt (size)) << k;
            EXPECT_NEAR (im[(size_t) k], expected.imag(), 1e-4 * std::sqrt (size)) << k;
        }
        // The forward transform must leave its time-domain input unchanged; only the first sample
        // is checked.
        EXPECT_EQ (time[0], signal[0]); // the input is left as it was
    }
}

// The inverse carries no 1/N factor, so a round trip gives N times the signal. The test divides by
// size before comparing.
TEST (RealFft, InverseOfForwardIsSizeTimesTheSignal)
{
    const int size = 4096;
    const RealFft fft (size);
    const auto signal = whiteNoise (size, 22u);
    AlignedFloats time ((size_t) size), back ((size_t) size), re ((size_t) fft.getNumBins()), im ((size_t) fft.getNumBins());
    std::copy (signal.begin(), signal.end(), time.data());

    fft.forward (time.data(), re.data(), im.data());
    fft.inverse (re.data(), im.data(), back.data());

    for (int n = 0; n < size; ++n)
        ASSERT_NEAR (back[(size_t) n] / size, signal[(size_t) n], 1e-5) << n;
}

// Size 1 is refused along with zero, negative sizes and non-powers of two.
TEST (RealFft, RefusesSizesThatAreNotPowersOfTwo)
{
    for (const int size : { 0, 1, 3, 1000, -8 })
        EXPECT_THROW (RealFft { size }, std::invalid_argument) << size;
}

// Each accumulator gains a·b: 1 + 5 gives 6 for both parts of the first pair, and 1 − 9 = −8 and 1
// − 2 = −1 for the second.
TEST (RealFft, MultiplyAccumulateAddsComplexProducts)
{
    // (1 + 2i)(3 − i) = 5 + 5i and (−2 + 0.5i)(4 + 2i) = −9 − 2i, added to 1 + 1i.
    const float aRe[] = { 1.0f, -2.0f }, aIm[] = { 2.0f, 0.5f };
    const float bRe[] = { 3.0f, 4.0f }, bIm[] = { -1.0f, 2.0f };
    float accRe[] = { 1.0f, 1.0f }, accIm[] = { 1.0f, 1.0f };
    multiplyAccumulate (aRe, aIm, bRe, bIm, accRe, accIm, 2);
    EXPECT_FLOAT_EQ (accRe[0], 6.0f);
    EXPECT_FLOAT_EQ (accIm[0], 6.0f);
    EXPECT_FLOAT_EQ (accRe[1], -8.0f);
    EXPECT_FLOAT_EQ (accIm[1], -1.0f);
}
} // namespace
} // namespace rigforge::test
