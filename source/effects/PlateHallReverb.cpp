#include "effects/PlateHallReverb.h"

#include <algorithm>
#include <cmath>

#include "dsp/OnePole.h"
#include "nam/isa/FmaCopies.h"

namespace rigforge
{
namespace
{
constexpr double kReferenceRate = 48000.0;
constexpr double kMinimumDecaySeconds = 0.3;
constexpr double kDecaySpanSeconds = 5.7;
constexpr double kMinimumInputGain = 0.1;
constexpr double kMinimumWetGain = 0.001;
constexpr double kMinimumAllpassFeedback = 0.35;
constexpr double kMaximumAllpassFeedback = 0.82;
/** Comb feedback that loses 60 dB (a factor of 10^-3) over the decay time. */
constexpr double kSixtyDbExponent = -3.0;

int scaledLength (double factor, int samplesAt48k) noexcept
{
    return std::max (1, (int) std::lround (factor * samplesAt48k));
}

/** Blocks run in pieces of at most this many samples, never across a comb's wrap. */
constexpr int kChunk = 256;

/** Runs one side's eight combs over a piece that crosses no comb's wrap, adding their outputs to
    `sums` in comb order. A comb is longer than the piece, so no sample reads what the piece
    wrote: the combs run four at a time, their damping recurrences overlapping in the processor
    instead of each waiting on its own previous sample. */
template <typename Combs>
RIGFORGE_ALWAYS_INLINE void runCombs (Combs& combs, const float* x, float* sums, int numSamples, float damping) noexcept
{
    static_assert (std::tuple_size_v<Combs> % 4 == 0);
    const float d = damping;
    for (size_t first = 0; first < combs.size(); first += 4)
    {
        auto& c0 = combs[first];
        auto& c1 = combs[first + 1];
        auto& c2 = combs[first + 2];
        auto& c3 = combs[first + 3];
        float* p0 = c0.buffer.data() + c0.index;
        float* p1 = c1.buffer.data() + c1.index;
        float* p2 = c2.buffer.data() + c2.index;
        float* p3 = c3.buffer.data() + c3.index;
        float f0 = c0.filter, f1 = c1.filter, f2 = c2.filter, f3 = c3.filter;
        const float g0 = c0.feedback, g1 = c1.feedback, g2 = c2.feedback, g3 = c3.feedback;
        for (int i = 0; i < numSamples; ++i)
        {
            const float o0 = p0[i], o1 = p1[i], o2 = p2[i], o3 = p3[i];
            f0 = (1.0f - d) * o0 + d * f0;
            f1 = (1.0f - d) * o1 + d * f1;
            f2 = (1.0f - d) * o2 + d * f2;
            f3 = (1.0f - d) * o3 + d * f3;
            p0[i] = f0 * g0 + x[i];
            p1[i] = f1 * g1 + x[i];
            p2[i] = f2 * g2 + x[i];
            p3[i] = f3 * g3 + x[i];
            sums[i] = sums[i] + o0 + o1 + o2 + o3;
        }
        c0.filter = f0;
        c1.filter = f1;
        c2.filter = f2;
        c3.filter = f3;
        for (auto* comb : { &c0, &c1, &c2, &c3 })
        {
            comb->index += numSamples;
            if (comb->index == (int) comb->buffer.size())
                comb->index = 0;
        }
    }
}
} // namespace

PlateHallReverb::Settings PlateHallReverb::settingsFor (Variant variant, double decay, double toneKnob) noexcept
{
    const double d = std::clamp (decay, 0.0, 1.0);
    const double tau = std::clamp (toneKnob, 0.0, 1.0) * std::clamp (toneKnob, 0.0, 1.0);
    const bool hall = variant == Variant::hall;

    Settings s;
    s.preDelayMs = hall ? 38.0 : 18.0;
    s.inputGain = std::max (kMinimumInputGain, (hall ? 1.07 : 1.0) + 0.06 * tau);
    s.damping = hall ? 0.14 * (1.0 - d) + 0.28 * (1.0 - tau) + 0.1 : 0.16 * (1.0 - d) + 0.34 * (1.0 - tau) + 0.14;
    s.allpassFeedback = std::clamp (hall ? 0.72 : 0.62, kMinimumAllpassFeedback, kMaximumAllpassFeedback);
    s.wetGain = std::max (kMinimumWetGain, 0.0015 * tau + (hall ? 0.0195 : 0.017));
    s.toneCutoffHz = hall ? 900.0 + 6400.0 * tau : 700.0 + 5600.0 * tau;
    s.toneAmount = 0.94 * tau + 0.06;
    s.decaySeconds = kDecaySpanSeconds * d + kMinimumDecaySeconds;
    return s;
}

void PlateHallReverb::prepare (int sampleRate)
{
    rate = std::max (1, sampleRate);
    const double factor = rate / kReferenceRate;

    preDelayLength = rate / 20 + 1;
    preDelay.assign ((size_t) preDelayLength, 0.0f);
    preDelayWrite = 0;

    for (int side = 0; side < 2; ++side)
    {
        for (int c = 0; c < kNumCombs; ++c)
        {
            auto& comb = combs[(size_t) side][(size_t) c];
            comb.buffer.assign ((size_t) scaledLength (factor, kCombLengths48k[(size_t) c] + side * kRightCombSpread), 0.0f);
            comb.index = 0;
            comb.filter = 0.0f;
        }
        for (int a = 0; a < kNumAllpasses; ++a)
            allpasses[(size_t) side][(size_t) a].setLength (scaledLength (factor, kAllpassLengths48k[(size_t) a] + side * kRightAllpassSpread));
        tone[(size_t) side] = {};
    }
    appliedDecaySeconds = appliedToneCutoffHz = -1.0;
    applySettings (Settings {});
}

void PlateHallReverb::applySettings (const Settings& s) noexcept
{
    inputGain = (float) s.inputGain;
    wetGain = (float) s.wetGain;
    damping = (float) s.damping;
    allpassFeedback = (float) s.allpassFeedback;
    toneAmount = (float) s.toneAmount;
    if (s.toneCutoffHz != appliedToneCutoffHz)
    {
        appliedToneCutoffHz = s.toneCutoffHz;
        tonePole = (float) cutoffPole (s.toneCutoffHz, rate);
    }
    if (s.decaySeconds == appliedDecaySeconds)
        return;
    appliedDecaySeconds = s.decaySeconds;
    for (int c = 0; c < kNumCombs; ++c)
    {
        // Both combs of a pair share the left comb's feedback, so the sides decay alike.
        const double length = (double) combs[0][(size_t) c].buffer.size();
        const auto feedback = (float) std::pow (10.0, kSixtyDbExponent * length / (rate * s.decaySeconds));
        combs[0][(size_t) c].feedback = feedback;
        combs[1][(size_t) c].feedback = feedback;
    }
}

void PlateHallReverb::process (const float* left, const float* right, float* wetLeft, float* wetRight, int numSamples,
                               const Settings& settings) noexcept
{
    // The combs, allpasses and tone stage are recurrences of multiply-adds.
    nam::isa::runBestCopy ([&] () RIGFORGE_LOOP_BODY {
        applySettings (settings);
        const int preDelaySamples = std::clamp ((int) (settings.preDelayMs * rate / 1000.0), 1, preDelayLength);

        std::array<float, kChunk> x;
        for (int start = 0; start < numSamples;)
        {
            int n = std::min (numSamples - start, kChunk);
            for (const auto& side : combs)
                for (const auto& comb : side)
                    n = std::min (n, (int) comb.buffer.size() - comb.index);

            for (int i = 0; i < n; ++i)
            {
                int readIndex = preDelayWrite - preDelaySamples;
                if (readIndex < 0)
                    readIndex += preDelayLength;
                x[(size_t) i] = preDelay[(size_t) readIndex];
                preDelay[(size_t) preDelayWrite] = (left[start + i] + right[start + i]) * inputGain * 0.5f;
                if (++preDelayWrite == preDelayLength)
                    preDelayWrite = 0;
            }

            float* sums[2] = { wetLeft + start, wetRight + start };
            for (int side = 0; side < 2; ++side)
            {
                float* sum = sums[side];
                std::fill (sum, sum + n, 0.0f);
                runCombs (combs[(size_t) side], x.data(), sum, n, damping);
                for (auto& allpass : allpasses[(size_t) side])
                    allpass.processBlock (sum, n, allpassFeedback);
                for (int i = 0; i < n; ++i)
                    sum[i] *= wetGain;
            }
            start += n;
        }

        // The tone stage, both sides in one loop so their recurrences overlap. Each step is written
        // as y + c·(x − y), which a fused multiply-add computes in one way only: written as
        // (1 − q)·x + q·y, the compiler fused it one way in the loop and the other way in a paired
        // copy whose result it kept at the loop's end, so the memory carried into the next block
        // depended on where blocks ended, and with it the output's last bits.
        const float c = 1.0f - tonePole;
        ToneFilter l = tone[0], r = tone[1];
        for (int i = 0; i < numSamples; ++i)
        {
            l.first += c * (wetLeft[i] - l.first);
            l.second += c * (l.first - l.second);
            wetLeft[i] = l.second + toneAmount * (wetLeft[i] - l.second);
            r.first += c * (wetRight[i] - r.first);
            r.second += c * (r.first - r.second);
            wetRight[i] = r.second + toneAmount * (wetRight[i] - r.second);
        }
        tone[0] = l;
        tone[1] = r;
    });
}
} // namespace rigforge
