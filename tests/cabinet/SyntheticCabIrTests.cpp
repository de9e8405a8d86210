// The built-in cabinet response: its length, window and peak, and its spectrum against the five
// filters' transfer functions evaluated from the cookbook definitions.

#include <complex>
#include <gtest/gtest.h>

#include "cabinet/IRProcessor.h"
#include "cabinet/SyntheticCabIr.h"
#include "support/Signals.h"

namespace rigforge::test
{
namespace
{
using Complex = std::complex<double>;
// Both the analytic cascade and the direct transform below use this rate. The loaded synthetic
// cabinet reports 48000 Hz as its source rate, so the spectrum is compared at the response's own
// rate.
constexpr double kRate = 48000.0;

/** H(e^jw) of a cookbook biquad with the given numerator and denominator. */
Complex biquadResponse (double frequency, const double (&b)[3], const double (&a)[3])
{
    // z1 is z^-1 on the unit circle, e^(-jw) with w = 2*pi*f/rate. Example: 12 kHz gives w = pi/2
    // and z1 = -j.
    const Complex z1 = std::polar (1.0, -2.0 * kPi * frequency / kRate);
    // The coefficients are not divided by a[0] here; doing so would scale numerator and
    // denominator alike and leave the ratio unchanged.
    return (b[0] + b[1] * z1 + b[2] * z1 * z1) / (a[0] + a[1] * z1 + a[2] * z1 * z1);
}

// Five cookbook sections in series: a 70 Hz high-pass, three peaking sections and a 6 kHz
// low-pass, with alpha = sin(w0)/(2Q). The complex responses are multiplied and only the final
// product's magnitude is taken.
double cascadeMagnitude (double frequency)
{
    const auto alpha = [] (double f0, double q) { return std::sin (2.0 * kPi * f0 / kRate) / (2.0 * q); };
    const auto cosine = [] (double f0) { return std::cos (2.0 * kPi * f0 / kRate); };
    Complex h = 1.0;
    {
        // The numerator (1+c)/2, -(1+c), (1+c)/2 sums to zero, so at DC (z1 = 1) the section's
        // response is zero.
        const double c = cosine (70.0), al = alpha (70.0, 1.4142);
        h *= biquadResponse (frequency, { (1 + c) / 2, -(1 + c), (1 + c) / 2 }, { 1 + al, -2 * c, 1 - al });
    }
    // Each peaking row gives a centre, a Q and a factor a. The numerator uses alpha*a and the
    // denominator alpha/a, so with a = 1 the section is flat. An a above 1 lifts the band and one
    // below 1 cuts it; the 600 Hz row is below 1.
    const struct
    {
        double f0, q, a;
    } peaks[] = { { 150.0, 0.8, 1.1547819846894583 }, { 600.0, 1.2, 0.9172759353897796 }, { 3500.0, 1.5, 1.0901844923851276 } };
    for (const auto& p : peaks)
    {
        const double c = cosine (p.f0), al = alpha (p.f0, p.q);
        h *= biquadResponse (frequency, { 1 + al * p.a, -2 * c, 1 - al * p.a }, { 1 + al / p.a, -2 * c, 1 - al / p.a });
    }
    {
        // At Nyquist (z1 = -1) the numerator is (1-c)/2 - (1-c) + (1-c)/2 = 0, so this section
        // removes the top of the band.
        const double c = cosine (6000.0), al = alpha (6000.0, 1.4142);
        h *= biquadResponse (frequency, { (1 - c) / 2, 1 - c, (1 - c) / 2 }, { 1 + al, -2 * c, 1 - al });
    }
    return std::abs (h);
}

// A single-frequency discrete-time Fourier transform: each sample i is weighted by
// e^(-j*2*pi*f*i/rate). It works at any frequency, not only at FFT bin centres, and costs one pass
// over the samples per call.
double spectrumMagnitude (const std::vector<float>& response, double frequency)
{
    Complex sum;
    for (size_t i = 0; i < response.size(); ++i)
        sum += (double) response[i] * std::polar (1.0, -2.0 * kPi * frequency * (double) i / kRate);
    return std::abs (sum);
}

TEST (SyntheticCabIr, Is2048WindowedSamplesWithThePeakOfTheOriginalCabinet)
{
    const auto response = computeSyntheticCabResponse();
    // ASSERT rather than EXPECT, so back() and front() below are never called on an empty vector.
    ASSERT_EQ (response.size(), 2048u);
    // Exact float equality, so any change to how the response is generated that moves its peak by
    // even one unit in the last place fails here.
    EXPECT_EQ (peakOf (response.data(), 2048), 0.5360959f);
    EXPECT_EQ (response.back(), 0.0f); // the window ends at zero
    EXPECT_GT (response.front(), 0.0f); // the low-pass lets the impulse's first sample through
}

TEST (SyntheticCabIr, SpectrumFollowsTheFiveFilters)
{
    // Relative to 1 kHz, so the final scaling drops out; the window smooths the spectrum slightly.
    const auto response = computeSyntheticCabResponse();
    // The 1 kHz ratio of measured to analytic magnitude becomes the reference. Any overall gain on
    // the response then cancels: if every sample were halved, every measured value and the
    // reference would halve together, and the dB results would not change.
    const double reference = spectrumMagnitude (response, 1000.0) / cascadeMagnitude (1000.0);
    // The three peak centres, the low-pass corner, and points between and above them.
    for (const double frequency : { 150.0, 300.0, 600.0, 2000.0, 3500.0, 6000.0, 10000.0 })
    {
        const double measured = toDb (spectrumMagnitude (response, frequency) / reference);
        // The 0.2 dB tolerance leaves room for the smoothing the window adds to the spectrum.
        EXPECT_NEAR (measured, toDb (cascadeMagnitude (frequency)), 0.2) << frequency << " Hz";
    }
}

TEST (SyntheticCabIr, ComesReadyAndPreparedForTheHost)
{
    // Stdout is captured so the log lines printed while the two responses are built can be checked
    // after both calls.
    testing::internal::CaptureStdout();
    const auto at48k = makeSyntheticCabIr (256, 48000.0);
    const auto at44k = makeSyntheticCabIr (256, 44100.0);
    const auto out = testing::internal::GetCapturedStdout();

    ASSERT_NE (at48k, nullptr);
    EXPECT_TRUE (at48k->isReady());
    EXPECT_TRUE (at48k->isSynthetic());
    EXPECT_EQ (at48k->getSamples(), computeSyntheticCabResponse());
    // A single level whose tail is 1536 samples. With the 512-sample direct part named in the log,
    // that covers the 2048-sample response.
    ASSERT_EQ (at48k->getConvolver().getLevels().size(), 1u);
    EXPECT_EQ (at48k->getConvolver().getTailLength(), 1536);

    ASSERT_NE (at44k, nullptr);
    // 2048 samples at 48000 Hz rescaled to 44100 Hz is 1881.6, and 1882 samples are expected.
    EXPECT_EQ (at44k->getSamples().size(), 1882u);
    EXPECT_EQ (at44k->getSampleRate(), 44100);
    EXPECT_EQ (at44k->getSourceSampleRate(), 48000);
    // The check only needs the two lines to appear somewhere in the captured output, not to be the
    // whole of it.
    EXPECT_NE (out.find ("Loaded synthetic IR (2048 samples, 48000 Hz)\n"
                         "Using hybrid convolution (direct: 512 samples, FFT tail: 1536 samples, 3 blocks, FFT size: 1024)\n"),
               std::string::npos)
        << out;
}
} // namespace
} // namespace rigforge::test
