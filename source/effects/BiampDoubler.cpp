#include "effects/BiampDoubler.h"

#include <cmath>

#include "dsp/OnePole.h"
#include "nam/isa/FmaCopies.h"

namespace rigforge
{
namespace
{
constexpr double kAttackSeconds = 0.002;
constexpr double kReleaseSeconds = 0.18;
constexpr double kMinimumBaseThreshold = 512.0;
constexpr double kMinimumThreshold = 256.0;
/** Re-drawn thresholds vary by up to ±28 % around the base. */
constexpr double kThresholdJitter = 0.28;
/** Q of the copies' band-limiting filters (Butterworth). */
constexpr double kFilterQ = 1.0 / 1.4142;
/** A tap never reads closer than this to the newest sample, or further than this from the
    oldest: the interpolator needs two samples either side, and a crossfade's old read position
    keeps drifting for a few samples after the jump. */
constexpr double kReadGuardSamples = 8.0;

double wrapToRing (double position) noexcept
{
    return position - BiampDoubler::kRingSize * std::floor (position / BiampDoubler::kRingSize);
}

/** wrapToRing, bit for bit, for a position at most one ring outside it, as every per-sample step
    leaves it: the ring's size is a power of two, so the division and floor only pick one of these
    three subtractions, which is cheaper done by comparison. */
double wrapNearRing (double position) noexcept
{
    constexpr double ring = BiampDoubler::kRingSize;
    if (position >= 0.0 && position < ring)
        return position;
    if (position >= ring && position < 2.0 * ring)
        return position - ring;
    if (position < 0.0 && position >= -ring)
        return position + ring;
    return wrapToRing (position);
}

/** Four-point Catmull-Rom interpolation between y0 and y1. */
float catmullRom (float ym1, float y0, float y1, float y2, float t) noexcept
{
    const float c3 = 0.5f * (y2 - ym1) + 1.5f * (y0 - y1);
    const float c2 = ym1 - 2.5f * y0 + 2.0f * y1 - 0.5f * y2;
    const float c1 = 0.5f * (y1 - ym1);
    return ((c3 * t + c2) * t + c1) * t + y0;
}

float smoothstep (float s) noexcept { return s * s * (3.0f - 2.0f * s); }
} // namespace

const std::array<BiampDoubler::TapSetting, 2>& BiampDoubler::tapSettings() noexcept
{
    // Tap A plays 6 cents flat, tap B 7 cents sharp; each threshold is a few seconds of drift.
    static const std::array<TapSetting, 2> settings { {
        { 0.016, 0.9965402628278678, 0.18, 0.0022, 0.0034597371721322157, 4.8, 1.1688725900650025,
          0.994076669216156, 0xcd32eb2bu, 170.0, 6200.0 },
        { 0.023, 1.004051543955916, 0.13, 0.0028, 0.004051543955915893, 4.2, 0.9748143100738526,
          0.5594263672828674, 0x747c8e43u, 150.0, 5400.0 },
    } };
    return settings;
}

void BiampDoubler::prepare (double newSampleRate)
{
    jassert (newSampleRate > 0.0);
    sampleRate = newSampleRate;
    attack = periodPole (kAttackSeconds, sampleRate);
    release = periodPole (kReleaseSeconds, sampleRate);
    writeIndex = 0;
    lfoCount = 0;
    for (size_t i = 0; i < taps.size(); ++i)
        prepareTap (taps[i], tapSettings()[i]);

    const auto design = [this] (const TapSetting& setting, bool high) {
        const double w = CookbookBiquad::omega (high ? setting.highPassHz : setting.lowPassHz, sampleRate);
        const double alpha = std::sin (w) / (2.0 * kFilterQ);
        return high ? CookbookBiquad::highPass (w, alpha) : CookbookBiquad::lowPass (w, alpha);
    };
    highPasses.setCoefficients (design (tapSettings()[tapA], true), design (tapSettings()[tapB], true));
    lowPasses.setCoefficients (design (tapSettings()[tapA], false), design (tapSettings()[tapB], false));
    clearHistory();
    wasOn = true;
}

void BiampDoubler::prepareTap (Tap& tap, const TapSetting& setting)
{
    const double startDelay = setting.startDelaySeconds * sampleRate;
    tap.rateRatio = setting.rateRatio;
    tap.lfoIncrement = setting.lfoRateHz / sampleRate;
    tap.lfoDepth = setting.lfoDepthSeconds * sampleRate;
    tap.lfoPhase = setting.initialPhase;
    const double turn = juce::MathConstants<double>::twoPi * tap.lfoIncrement;
    tap.lfoStepSine = std::sin (turn);
    tap.lfoStepCosine = std::cos (turn);
    takeExactSine (tap);
    tap.position = wrapToRing (-startDelay);
    tap.previousPosition = tap.position;
    tap.drift = 0.0;
    tap.baseThreshold = std::max (kMinimumBaseThreshold, setting.driftPerSample * sampleRate * setting.baseThresholdSeconds);

    // A tap running fast closes in on the newest sample as it drifts; one running slow moves
    // towards the oldest. Its threshold never lets it reach either end of the ring.
    const double room = setting.rateRatio > 1.0 ? startDelay : kRingSize - startDelay;
    tap.maxThreshold = std::max (1.0, room - tap.lfoDepth - kReadGuardSamples);
    tap.threshold = std::min (tap.maxThreshold, std::max (kMinimumThreshold, tap.baseThreshold * setting.initialThresholdFactor));

    tap.crossfadeRemaining = 0;
    tap.splices = 0;
    tap.randomState = setting.seed;

}

void BiampDoubler::PairFilter::setCoefficients (const CookbookBiquad::Coefficients& tapA, const CookbookBiquad::Coefficients& tapB) noexcept
{
    b0 = Pair { tapA.b0, tapB.b0 };
    b1 = Pair { tapA.b1, tapB.b1 };
    b2 = Pair { tapA.b2, tapB.b2 };
    a1 = Pair { tapA.a1, tapB.a1 };
    a2 = Pair { tapA.a2, tapB.a2 };
}

BiampDoubler::Pair BiampDoubler::PairFilter::process (Pair x) noexcept
{
    using FloatPair = float __attribute__ ((vector_size (8)));
    const Pair y = b0 * x + b1 * x1 + b2 * x2 - a1 * y1 - a2 * y2;
    x2 = x1;
    x1 = x;
    y2 = y1;
    y1 = y;
    return __builtin_convertvector (__builtin_convertvector (y, FloatPair), Pair);
}

void BiampDoubler::clearHistory() noexcept
{
    std::fill (ring.begin(), ring.end(), 0.0f);
    envelope = 0.0;
    highPasses.reset();
    lowPasses.reset();
}

void BiampDoubler::process (float* left, float* right, int numSamples, bool switchedOn) noexcept
{
    // Recurrences of multiply-adds (filters, envelopes, LFOs), sample after sample.
    nam::isa::runBestCopy ([&] () RIGFORGE_LOOP_BODY {
        jassert (attack > 0.0); // prepare() has set the taps and the envelope
        jassert ((left != nullptr && right != nullptr) || numSamples <= 0);
        if (! switchedOn)
        {
            wasOn = false;
            return;
        }
        if (! wasOn)
        {
            clearHistory();
            wasOn = true;
        }

        // In pieces of at most 128 samples through scratch buffers on the stack, in three passes:
        // the taps' reads (with the ring's writes, sample by sample: a fast tap may read only a few
        // samples behind the newest), their filters (both taps as one vector), then the envelope
        // and the mix.
        constexpr int piece = 128;
        std::array<float, piece> copyA, copyB;
        for (int start = 0; start < numSamples; start += piece)
        {
            const int n = std::min (piece, numSamples - start);
            readTaps (left + start, copyA.data(), copyB.data(), n);
            filterCopies (copyA.data(), copyB.data(), n);
            addCopies (left + start, right + start, copyA.data(), copyB.data(), n);
        }
    });
}

RIGFORGE_ALWAYS_INLINE void BiampDoubler::readTaps (const float* input, float* copyA, float* copyB, int numSamples) noexcept
{
    static_assert ((kLfoExactEvery & (kLfoExactEvery - 1)) == 0);
    auto& a = taps[tapA];
    auto& b = taps[tapB];
    for (int i = 0; i < numSamples; ++i)
    {
        // The count runs with the samples, whatever the blocks: the output does not depend on
        // how the host cuts the signal into blocks.
        if (lfoCount == 0)
        {
            takeExactSine (a);
            takeExactSine (b);
        }
        lfoCount = (lfoCount + 1) & (kLfoExactEvery - 1);

        ring[(size_t) writeIndex] = input[i];
        writeIndex = (writeIndex + 1) & kRingMask;
        copyA[i] = readTap (a);
        copyB[i] = readTap (b);
    }
}

RIGFORGE_ALWAYS_INLINE void BiampDoubler::filterCopies (float* copyA, float* copyB, int numSamples) noexcept
{
    auto high = highPasses;
    auto low = lowPasses;
    for (int i = 0; i < numSamples; ++i)
    {
        const Pair filtered = low.process (high.process (Pair { (double) copyA[i], (double) copyB[i] }));
        copyA[i] = (float) filtered[0];
        copyB[i] = (float) filtered[1];
    }
    highPasses = high;
    lowPasses = low;
}

RIGFORGE_ALWAYS_INLINE void BiampDoubler::addCopies (float* left, float* right, const float* copyA, const float* copyB, int numSamples) noexcept
{
    for (int i = 0; i < numSamples; ++i)
    {
        const double level = std::abs ((double) left[i]);
        envelope = level + (envelope - level) * (envelope < level ? attack : release);
        const double gain = (1.0 - kLoudInputDuck * std::min (envelope, 1.0)) * kWetGain;
        const double a = copyA[i], b = copyB[i];
        left[i] += (float) ((kOwnCopyShare * a + kOtherCopyShare * b) * gain);
        right[i] += (float) ((kOwnCopyShare * b + kOtherCopyShare * a) * gain);
    }
}

void BiampDoubler::splice (Tap& tap) noexcept
{
    tap.previousPosition = tap.position;
    tap.position = wrapToRing (tap.position - tap.drift);
    tap.drift = 0.0;
    tap.crossfadeRemaining = kSpliceCrossfadeSamples;
    ++tap.splices;

    tap.randomState = tap.randomState * 1664525u + 1013904223u;
    const double u = (double) (tap.randomState >> 8) * (1.0 / 16777216.0);
    const double drawn = (1.0 + (2.0 * u - 1.0) * kThresholdJitter) * tap.baseThreshold;
    tap.threshold = std::min (tap.maxThreshold, std::max (kMinimumThreshold, drawn));
}

RIGFORGE_ALWAYS_INLINE float BiampDoubler::readTap (Tap& tap) noexcept
{
    if (tap.crossfadeRemaining == 0 && std::abs (tap.drift) > tap.threshold)
        splice (tap);

    const double modulation = tap.lfoSine * tap.lfoDepth;
    float value = interpolateAt (wrapNearRing (tap.position + modulation));

    if (tap.crossfadeRemaining > 0)
    {
        const float before = interpolateAt (wrapNearRing (tap.previousPosition + modulation));
        const float s = smoothstep ((float) (kSpliceCrossfadeSamples - tap.crossfadeRemaining) / (float) kSpliceCrossfadeSamples);
        value = s * value + (1.0f - s) * before;
        tap.previousPosition = wrapNearRing (tap.previousPosition + tap.rateRatio);
        --tap.crossfadeRemaining;
    }

    tap.position = wrapNearRing (tap.position + tap.rateRatio);
    tap.lfoPhase += tap.lfoIncrement;
    if (tap.lfoPhase >= 1.0)
        tap.lfoPhase -= 1.0;
    // Turning the pair by the increment gives the sine at the advanced phase but for rounding,
    // which stays near 1e-14 until the next exact sine replaces it.
    const double sine = tap.lfoSine;
    tap.lfoSine = sine * tap.lfoStepCosine + tap.lfoCosine * tap.lfoStepSine;
    tap.lfoCosine = tap.lfoCosine * tap.lfoStepCosine - sine * tap.lfoStepSine;
    tap.drift += tap.rateRatio - 1.0;
    return value;
}

void BiampDoubler::takeExactSine (Tap& tap) noexcept
{
    const double angle = juce::MathConstants<double>::twoPi * tap.lfoPhase;
    tap.lfoSine = std::sin (angle);
    tap.lfoCosine = std::cos (angle);
}

RIGFORGE_ALWAYS_INLINE float BiampDoubler::interpolateAt (double position) const noexcept
{
    // Positions are wrapped into the ring, never negative, so truncation is the floor.
    const int i = (int) position;
    const float t = (float) (position - i);
    return catmullRom (ring[(size_t) ((i - 1) & kRingMask)], ring[(size_t) (i & kRingMask)],
                       ring[(size_t) ((i + 1) & kRingMask)], ring[(size_t) ((i + 2) & kRingMask)], t);
}

double BiampDoubler::tapDelaySamples (TapId tap) const noexcept
{
    return wrapToRing ((double) writeIndex - taps[(size_t) tap].position);
}
} // namespace rigforge
