/*
 * Builds second-order filter coefficients from a normalised angular frequency and a gain term A,
 * with the bandwidth term alpha or beta computed by the caller. Each design divides through by its
 * own a0, so the returned set has an implied a0 of 1. omega clamps the frequency to
 * kMaxDesignFraction of the rate before converting it.
 */
#include "effects/CookbookBiquad.h"

#include <array>
#include <cmath>

namespace rigforge
{
namespace
{

CookbookBiquad::Coefficients normalised (double b0, double b1, double b2, double a0, double a1, double a2) noexcept
{
    // Divides every coefficient by a0, so a0 never appears in the result.
    return { b0 / a0, b1 / a0, b2 / a0, a1 / a0, a2 / a0 };
}
} // namespace

void CookbookBiquad::Coefficients::assignTo (juce::dsp::IIR::Coefficients<float>& target) const noexcept
{
    // The target was built as a second-order set, so its storage already holds these values.
    target = std::array<float, 6> { (float) b0, (float) b1, (float) b2, 1.0f, (float) a1, (float) a2 };
}

double CookbookBiquad::omega (double frequency, double sampleRate) noexcept
{
    // Example: 1 kHz at 48 kHz gives 2π/48 ≈ 0.131 rad.
    return juce::MathConstants<double>::twoPi * std::min (frequency, kMaxDesignFraction * sampleRate) / sampleRate;
}

CookbookBiquad::Coefficients CookbookBiquad::peaking (double w, double A, double alpha) noexcept
{
    const double cosW = std::cos (w);
    // With A = 1 the numerator equals the denominator, so the filter passes everything unchanged,
    // as a 0 dB bell should.
    return normalised (1.0 + alpha * A, -2.0 * cosW, 1.0 - alpha * A, 1.0 + alpha / A, -2.0 * cosW, 1.0 - alpha / A);
}

CookbookBiquad::Coefficients CookbookBiquad::lowShelf (double w, double A, double beta) noexcept
{
    const double cosW = std::cos (w);
    // With A = 1, b0 and a0 both become 2 + beta and b1 and a1 both become −4·cos w, so a 0 dB
    // shelf is flat.
    return normalised (A * ((A + 1.0) - (A - 1.0) * cosW + beta),
                       2.0 * A * ((A - 1.0) - (A + 1.0) * cosW),
                       A * ((A + 1.0) - (A - 1.0) * cosW - beta),
                       (A + 1.0) + (A - 1.0) * cosW + beta,
                       -2.0 * ((A - 1.0) + (A + 1.0) * cosW),
                       (A + 1.0) + (A - 1.0) * cosW - beta);
}

CookbookBiquad::Coefficients CookbookBiquad::highShelf (double w, double A, double beta) noexcept
{
    const double cosW = std::cos (w);
    return normalised (A * ((A + 1.0) + (A - 1.0) * cosW + beta),
                       -2.0 * A * ((A - 1.0) + (A + 1.0) * cosW),
                       A * ((A + 1.0) + (A - 1.0) * cosW - beta),
                       (A + 1.0) - (A - 1.0) * cosW + beta,
                       2.0 * ((A - 1.0) - (A + 1.0) * cosW),
                       (A + 1.0) - (A - 1.0) * cosW - beta);
}

CookbookBiquad::Coefficients CookbookBiquad::highPass (double w, double alpha) noexcept
{
    const double cosW = std::cos (w);
    // At Nyquist the numerator sum b0 − b1 + b2 and the denominator sum both equal 2(1 + cos w),
    // giving unity gain there.
    return normalised ((1.0 + cosW) / 2.0, -(1.0 + cosW), (1.0 + cosW) / 2.0, 1.0 + alpha, -2.0 * cosW, 1.0 - alpha);
}

CookbookBiquad::Coefficients CookbookBiquad::lowPass (double w, double alpha) noexcept
{
    const double cosW = std::cos (w);
    // At DC the coefficients sum to 2(1 − cos w) on top and bottom alike, so the gain there is
    // exactly 1.
    return normalised ((1.0 - cosW) / 2.0, 1.0 - cosW, (1.0 - cosW) / 2.0, 1.0 + alpha, -2.0 * cosW, 1.0 - alpha);
}
} // namespace rigforge
