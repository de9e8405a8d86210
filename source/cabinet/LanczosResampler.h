#pragma once

// A streaming sample-rate converter between two whole-number rates, used around the neural models:
// a 24-tap Lanczos kernel (a = 12) read from tables shared by every converter, on a mirrored ring
// of double-precision input samples. Each conversion delays the signal by about 13 input samples.

#include <cstdint>
#include <string>
#include <vector>

namespace rigforge
{
class LanczosResampler
{
public:
    /** Rates that are not whole numbers are truncated (with nonIntegerRateLine on standard
        error); rates below 1 are refused with std::invalid_argument. Allocates the 2 MB ring and,
        the first time, the shared tables. Never on the audio thread. */
    LanczosResampler (double inputRate, double outputRate);

    /** Builds the shared kernel tables if they are not built yet. Building takes a few
        milliseconds; call this off the audio thread before the first converter is made there. */
    static void buildTables();

    /** What setRates did: whether it took the rates, and the rates it truncated (for the caller
        to report from another thread: the audio thread writes no console line). */
    struct RateChange
    {
        bool accepted = true;
        int truncatedCount = 0;
        double truncatedRates[2] {};
    };

    /** Switches an existing converter to other rates and clears it, without allocating, writing
        or throwing, so that a model slot can take a model of another rate on the audio thread.
        Rates that are not whole numbers are truncated; rates below 1 (or not finite) are not
        accepted and leave the converter as it was. */
    RateChange setRates (double inputRate, double outputRate) noexcept;

    /** The console line for a truncated rate: "LanczosResampler: non-integer sample rate " with
        the rate to 15 significant digits, then ", truncating" (no line end). */
    static std::string nonIntegerRateLine (double rate);

    /** Appends input samples. */
    void push (const double* samples, int count) noexcept;

    /** True while more than 13 input samples lie ahead of the next output sample. */
    bool canPull() const noexcept;

    /** The next output sample; only while canPull(). */
    double pullOne() noexcept;

    /** Pulls up to `maximum` samples; returns how many. */
    int pull (double* destination, int maximum) noexcept;

    /** Moves the counters back after a block, so that they never grow without bound. */
    void rebase() noexcept;

    /** Clears the history and the counters (silence before the next input), touching only the
        few samples the next outputs can reach. */
    void reset() noexcept;

    /** The reduced ratio: L output samples for every M input samples. */
    std::int64_t getUpFactor() const noexcept { return upFactor; }
    std::int64_t getDownFactor() const noexcept { return downFactor; }

private:
    static constexpr int kRingSize = 131072;

    std::vector<double> ring; // two copies of the ring, one after the other
    int writeIndex = 0;
    std::int64_t upFactor = 1;   // L = output rate ÷ gcd
    std::int64_t downFactor = 1; // M = input rate ÷ gcd
    std::int64_t inputCounter = 0;
    std::int64_t position = 0;
};
} // namespace rigforge
