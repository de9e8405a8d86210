#pragma once

// "Stereo (Bi-Amp)": two slightly detuned, slowly wandering, delayed and band-limited copies of
// the mono rig, one mostly on each side, like a second amplifier recorded beside the first.

#include <array>
#include <cstdint>
#include <vector>

#include "effects/CookbookBiquad.h"

namespace rigforge
{
class BiampDoubler
{
public:
    static constexpr int kRingSize = 8192;
    static constexpr int kRingMask = kRingSize - 1;
    /** Largest share of the signal each copy adds; loud input gets a little less. */
    static constexpr double kWetGain = 0.28;
    static constexpr double kLoudInputDuck = 0.06;
    /** Each side hears mostly its own copy and a little of the other. */
    static constexpr double kOwnCopyShare = 0.9;
    static constexpr double kOtherCopyShare = 0.1;
    static constexpr int kSpliceCrossfadeSamples = 512;
    /** The LFO sines are taken exactly every this many samples, counted from prepare (not from
        the start of a block), and turned from sample to sample in between. */
    static constexpr int kLfoExactEvery = 128;

    enum TapId
    {
        tapA = 0,
        tapB = 1,
    };

    /** Sets every tap to its start and clears the ring, envelope and filters; the random
        thresholds restart from fixed seeds, so the output repeats exactly from run to run. */
    void prepare (double sampleRate);

    /** Adds the two copies to `left` and `right`, which both hold the mono signal on entry.
        While switched off nothing runs; switching on again starts from a silent ring, so no
        audio left over from the last time it was on is played. */
    void process (float* left, float* right, int numSamples, bool switchedOn) noexcept;

    /** How far tap `tap` reads behind the newest sample, in samples (without its LFO). */
    double tapDelaySamples (TapId tap) const noexcept;

    /** Number of times `tap` has jumped back since prepare. */
    int spliceCount (TapId tap) const noexcept { return taps[(size_t) tap].splices; }

private:
    struct TapSetting
    {
        double startDelaySeconds, rateRatio, lfoRateHz, lfoDepthSeconds;
        double driftPerSample, baseThresholdSeconds, initialThresholdFactor, initialPhase;
        std::uint32_t seed;
        double highPassHz, lowPassHz;
    };

    struct Tap
    {
        double rateRatio = 1.0, lfoIncrement = 0.0, lfoDepth = 0.0, lfoPhase = 0.0;
        /** sin and cos of 2π·lfoPhase, and of 2π·lfoIncrement, the turn from sample to sample. */
        double lfoSine = 0.0, lfoCosine = 1.0, lfoStepSine = 0.0, lfoStepCosine = 1.0;
        double position = 0.0, previousPosition = 0.0, drift = 0.0;
        double threshold = 0.0, baseThreshold = 0.0, maxThreshold = 0.0;
        int crossfadeRemaining = 0;
        int splices = 0;
        std::uint32_t randomState = 0;
    };

    /** Tap A's value and tap B's in one pair of doubles: the two taps' filters run as one vector. */
    using Pair = double __attribute__ ((vector_size (16)));

    /** One direct-form-I biquad per tap, side by side, in double precision as the band-limits'
        low corners (150 and 170 Hz, poles close to the unit circle) want. */
    struct PairFilter
    {
        Pair b0 {}, b1 {}, b2 {}, a1 {}, a2 {};
        Pair x1 {}, x2 {}, y1 {}, y2 {};

        void setCoefficients (const CookbookBiquad::Coefficients& tapA, const CookbookBiquad::Coefficients& tapB) noexcept;
        void reset() noexcept { x1 = x2 = y1 = y2 = Pair {}; }
        /** One sample for both taps; the result is rounded to float, as the copies are. */
        Pair process (Pair x) noexcept;
    };

    static const std::array<TapSetting, 2>& tapSettings() noexcept;

    void prepareTap (Tap& tap, const TapSetting& setting);
    void clearHistory() noexcept;
    inline float readTap (Tap& tap) noexcept;
    inline void readTaps (const float* input, float* copyA, float* copyB, int numSamples) noexcept;
    inline void filterCopies (float* copyA, float* copyB, int numSamples) noexcept;
    inline void addCopies (float* left, float* right, const float* copyA, const float* copyB, int numSamples) noexcept;
    static void takeExactSine (Tap& tap) noexcept;
    void splice (Tap& tap) noexcept;
    inline float interpolateAt (double position) const noexcept;

    double sampleRate = 48000.0;
    std::vector<float> ring = std::vector<float> ((size_t) kRingSize, 0.0f);
    int writeIndex = 0;
    /** Samples processed since prepare, modulo kLfoExactEvery. */
    int lfoCount = 0;
    double envelope = 0.0, attack = 0.0, release = 0.0;
    std::array<Tap, 2> taps;
    /** The taps' high-passes, then their low-passes. */
    PairFilter highPasses, lowPasses;
    bool wasOn = true;
};
} // namespace rigforge
