#include "cabinet/LanczosResampler.h"

#include <cmath>
#include <iomanip>
#include <iostream>
#include <numeric>
#include <sstream>
#include <stdexcept>

#include <juce_core/juce_core.h>

namespace rigforge
{
namespace
{
constexpr int kHalfWidth = 12; // a: the kernel spans ±12 input samples
constexpr int kTaps = 2 * kHalfWidth;
constexpr int kTableResolution = 8192; // table rows per input sample
/** An output sample is made only while more input than this lies ahead of it. */
constexpr int kLookAhead = 13;

double lanczosKernel (double u)
{
    if (std::abs (u) < 1e-7)
        return 1.0;
    const double pu = juce::MathConstants<double>::pi * u;
    return std::sin (pu) * std::sin (pu / kHalfWidth) * kHalfWidth / (pu * pu);
}

/** Kernel values for every 1/8192 of a sample (one row more than the resolution, so that the
    last row's difference exists), and the differences between adjacent rows. */
struct KernelTables
{
    std::vector<double> values;
    std::vector<double> differences;

    KernelTables() : values ((size_t) (kTableResolution + 1) * kTaps), differences ((size_t) kTableResolution * kTaps)
    {
        for (int row = 0; row <= kTableResolution; ++row)
            for (int j = 0; j < kTaps; ++j)
                values[(size_t) (row * kTaps + j)] = lanczosKernel (j + (double) row / kTableResolution - kHalfWidth);
        for (int row = 0; row < kTableResolution; ++row)
            for (int j = 0; j < kTaps; ++j)
                differences[(size_t) (row * kTaps + j)] = values[(size_t) ((row + 1) * kTaps + j)] - values[(size_t) (row * kTaps + j)];
    }
};

const KernelTables& kernelTables()
{
    static const KernelTables tables; // built once, by whichever thread gets here first
    return tables;
}

bool isUsableRate (double rate) noexcept
{
    // Beyond 2^53 a rate is no longer a whole number of hertz a converter could count in.
    return std::isfinite (rate) && rate >= 1.0 && rate <= 9007199254740992.0;
}

bool isWhole (double rate) noexcept
{
    return rate == std::floor (rate);
}

std::int64_t wholeRate (double rate)
{
    if (! isUsableRate (rate))
        throw std::invalid_argument ("LanczosResampler: sample rate must be at least 1 Hz");
    if (! isWhole (rate))
        std::cerr << LanczosResampler::nonIntegerRateLine (rate) << std::endl;
    return (std::int64_t) rate;
}
} // namespace

std::string LanczosResampler::nonIntegerRateLine (double rate)
{
    std::ostringstream line;
    line << "LanczosResampler: non-integer sample rate " << std::setprecision (15) << rate << ", truncating";
    return line.str();
}

LanczosResampler::LanczosResampler (double inputRate, double outputRate)
{
    const auto input = wholeRate (inputRate);
    const auto output = wholeRate (outputRate);
    const auto divisor = std::gcd (input, output);
    upFactor = output / divisor;
    downFactor = input / divisor;
    ring.assign ((size_t) (2 * kRingSize), 0.0);
    buildTables();
}

LanczosResampler::RateChange LanczosResampler::setRates (double inputRate, double outputRate) noexcept
{
    RateChange change;
    if (! isUsableRate (inputRate) || ! isUsableRate (outputRate))
    {
        change.accepted = false;
        return change;
    }
    for (const double rate : { inputRate, outputRate })
        if (! isWhole (rate))
            change.truncatedRates[change.truncatedCount++] = rate;

    const auto input = (std::int64_t) inputRate;
    const auto output = (std::int64_t) outputRate;
    const auto divisor = std::gcd (input, output);
    upFactor = output / divisor;
    downFactor = input / divisor;
    reset();
    return change;
}

void LanczosResampler::buildTables()
{
    kernelTables();
}

void LanczosResampler::push (const double* samples, int count) noexcept
{
    jassert (samples != nullptr || count <= 0);
    for (int i = 0; i < count; ++i)
    {
        ring[(size_t) writeIndex] = samples[i];
        ring[(size_t) (writeIndex + kRingSize)] = samples[i];
        writeIndex = (writeIndex + 1) & (kRingSize - 1);
    }
    inputCounter += (std::int64_t) count * upFactor;
    // Input not yet converted must stay in the ring, with the kernel's reach behind it.
    jassert (inputCounter - position <= (std::int64_t) (kRingSize - kTaps) * upFactor);
}

bool LanczosResampler::canPull() const noexcept
{
    return inputCounter - position > kLookAhead * upFactor;
}

double LanczosResampler::pullOne() noexcept
{
    jassert (canPull());
    const auto& tables = kernelTables();
    const double ahead = (double) (inputCounter - position) / (double) upFactor; // in input samples
    const double t = writeIndex - ahead;
    const double whole = std::floor (t);
    const double fraction = t - whole;

    double rowPosition = (1.0 - fraction) * kTableResolution;
    int row = (int) rowPosition;
    double remainder = rowPosition - row;
    if (row >= kTableResolution) // fraction 0: the last row, reached from the one before it
    {
        row = kTableResolution - 1;
        remainder = 1.0;
    }

    // The ring index wraps with a true modulo; the mirrored copy then covers all 24 taps.
    auto first = ((std::int64_t) whole - kHalfWidth) % kRingSize;
    if (first < 0)
        first += kRingSize;
    const double* history = ring.data() + first;
    const double* values = tables.values.data() + (size_t) row * kTaps;
    const double* differences = tables.differences.data() + (size_t) row * kTaps;

    double sum = 0.0;
    for (int j = 0; j < kTaps; ++j)
        sum += (values[j] + remainder * differences[j]) * history[j];
    position += downFactor;
    return sum;
}

int LanczosResampler::pull (double* destination, int maximum) noexcept
{
    jassert (destination != nullptr || maximum <= 0);
    int produced = 0;
    while (produced < maximum && canPull())
        destination[produced++] = pullOne();
    return produced;
}

void LanczosResampler::rebase() noexcept
{
    inputCounter -= position;
    position = 0;
}

void LanczosResampler::reset() noexcept
{
    // With the write index back at 0 and the counters at 0, an output sample is made only once
    // more than kLookAhead inputs lie beyond it, so the reader never reaches further back than
    // kHalfWidth samples before the first new input: the end of the ring, read through the
    // mirrored copy's start, which the new input itself overwrites. Only that stretch needs to be
    // silence, not the whole 2 MB, which is what lets a model slot switch rates in a block.
    const auto ringEnd = ring.begin() + kRingSize;
    std::fill (ringEnd - kTaps, ringEnd, 0.0);
    std::fill (ring.end() - kTaps, ring.end(), 0.0);
    writeIndex = 0;
    inputCounter = 0;
    position = 0;
}
} // namespace rigforge
