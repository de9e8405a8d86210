#include "effects/SpringReverb.h"

#include <algorithm>
#include <cmath>

#include "dsp/FastMath.h"
#include "dsp/TurningSine.h"
#include "dsp/OnePole.h"
#include "nam/isa/FmaCopies.h"

namespace rigforge
{
namespace
{
constexpr double kReferenceRate = 48000.0;
constexpr double kInputHighPassHz = 180.0;
constexpr float kInputLevel = 0.75f;
constexpr std::array<int, 3> kInputDiffuserLengths48k { 113, 173, 241 };
constexpr std::array<float, 3> kInputDiffuserFeedback { 0.66f, 0.62f, 0.58f };
constexpr int kOutputLeftLength48k = 67;
constexpr int kOutputRightLength48k = 89;
constexpr float kOutputDiffuserFeedback = 0.53f;
constexpr int kLineALength48k = 1901, kLineBLength48k = 2411;
constexpr double kLineACentre48k = 1837.0, kLineBCentre48k = 2281.0;
constexpr int kMinimumLineLength = 64;
constexpr double kLfoAHz = 0.28, kLfoBHz = 0.41;
/** Each line's output leaks this much into the other side's output diffuser. */
constexpr float kOutputCrossShare = 0.25f;
/** Keeps the saturated feedback loop just below unity. */
constexpr float kLineCeiling = 0.98f;
constexpr float kWetLevel = 0.32f;
/** The longest stretch of the lines' loop processed in passes at once. */
constexpr int kStretch = 64;

int scaledLength (double factor, int samplesAt48k) noexcept
{
    return std::max (1, (int) std::lround (factor * samplesAt48k));
}

float onePole (float input, float pole, float& memory) noexcept
{
    memory = (1.0f - pole) * input + pole * memory;
    return memory;
}
} // namespace

SpringReverb::Settings SpringReverb::settingsFor (double decay, double toneKnob) noexcept
{
    const double d = std::clamp (decay, 0.0, 1.0);
    const double t = std::clamp (toneKnob, 0.0, 1.0);
    Settings s;
    s.selfFeedback = 0.19 * d + 0.56;
    s.crossFeedback = 0.03 * d + 0.05;
    s.depthA = 0.25 * d + 0.25;
    s.depthB = 0.3 * d + 0.32;
    s.drive = 0.08 * t + 0.92;
    s.lineCutoffHz = std::clamp (2500.0 * t + 900.0 - 350.0 * d, 650.0, 3200.0);
    s.outputCutoffHz = std::clamp (3000.0 * t + 900.0 - 250.0 * d, 700.0, 3600.0);
    s.tone = t;
    return s;
}

void SpringReverb::ModulatedLine::prepare (int length, double centreDelay, double lfoRateHz, int sampleRate)
{
    buffer.assign ((size_t) length, 0.0f);
    write = 0;
    centre = centreDelay;
    lfo.reset (juce::MathConstants<double>::twoPi * lfoRateHz / sampleRate);
    lowPass = 0.0f;
}

inline float SpringReverb::ModulatedLine::read (double delay, int ahead) const noexcept
{
    const int length = (int) buffer.size();
    delay = std::clamp (delay, 1.0, (double) length - 3.0);
    const int whole = (int) delay;
    const auto fraction = (float) (delay - whole);
    int newer = write + ahead - whole;
    if (newer < 0)
        newer += length;
    else if (newer >= length)
        newer -= length;
    const int older = newer == 0 ? length - 1 : newer - 1;
    return buffer[(size_t) newer] + (buffer[(size_t) older] - buffer[(size_t) newer]) * fraction;
}

int SpringReverb::ModulatedLine::shortestRead (double depth) const noexcept
{
    // The read nearest the write index, less one sample to spare for the rounding of the LFO's
    // turning sine: a stretch no longer than this reads only what was written before it (the
    // interpolation's other neighbour lies further back still).
    const int length = (int) buffer.size();
    const double nearest = std::clamp (centre - std::abs (depth), 1.0, (double) length - 3.0);
    return std::max (1, (int) nearest - 1);
}

void SpringReverb::ModulatedLine::pushAll (const float* values, int count) noexcept
{
    const int length = (int) buffer.size();
    while (count > 0)
    {
        const int run = std::min (count, length - write);
        std::copy (values, values + run, buffer.begin() + write);
        write += run;
        if (write == length)
            write = 0;
        values += run;
        count -= run;
    }
}

void SpringReverb::prepare (int sampleRate)
{
    rate = std::max (1, sampleRate);
    const double factor = rate / kReferenceRate;
    highPassPole = cutoffPole (kInputHighPassHz, rate);
    highPassed = previousMid = 0.0f;

    for (size_t i = 0; i < inputDiffusers.size(); ++i)
        inputDiffusers[i].setLength (scaledLength (factor, kInputDiffuserLengths48k[i]));
    outputLeft.setLength (scaledLength (factor, kOutputLeftLength48k));
    outputRight.setLength (scaledLength (factor, kOutputRightLength48k));

    lineA.prepare (std::max (kMinimumLineLength, scaledLength (factor, kLineALength48k)), kLineACentre48k * factor, kLfoAHz, rate);
    lineB.prepare (std::max (kMinimumLineLength, scaledLength (factor, kLineBLength48k)), kLineBCentre48k * factor, kLfoBHz, rate);
    smoothLeft = smoothRight = 0.0f;
    lineCutoffHz = outputCutoffHz = -1.0;
}

void SpringReverb::process (const float* left, const float* right, float* wetLeft, float* wetRight, int numSamples,
                            const Settings& s) noexcept
{
    // Recurrences of multiply-adds (filters, envelopes, LFOs), sample after sample.
    nam::isa::runBestCopy ([&] () RIGFORGE_LOOP_BODY {
        if (s.lineCutoffHz != lineCutoffHz)
        {
            lineCutoffHz = s.lineCutoffHz;
            linePole = (float) cutoffPole (s.lineCutoffHz, rate);
        }
        if (s.outputCutoffHz != outputCutoffHz)
        {
            outputCutoffHz = s.outputCutoffHz;
            outputPole = (float) cutoffPole (s.outputCutoffHz, rate);
        }
        const auto hpPole = (float) highPassPole;
        const auto self = (float) s.selfFeedback;
        const auto cross = (float) s.crossFeedback;
        const auto drive = (float) s.drive;
        const auto tone = (float) s.tone;

        // Only the two lines feed back into themselves. What comes before them (the high-pass and the
        // input diffusers) and after them (the output diffusers and low-passes) runs over the whole
        // block in passes of its own: the diffusers' lines are longer than a run of their loop, which
        // therefore vectorises. wetLeft carries the diffused input into the lines' loop, then both wet
        // buffers carry the lines' outputs to the output diffusers.
        // Memories live in locals during the loops: as members, each sample would store them and
        // load them back, since the wet buffers might overlap them.
        float hp = highPassed, previous = previousMid;
        for (int i = 0; i < numSamples; ++i)
        {
            const float mid = (left[i] + right[i]) * 0.5f;
            hp = (hp + mid - previous) * hpPole;
            previous = mid;
            wetLeft[i] = kInputLevel * hp;
        }
        highPassed = hp;
        previousMid = previous;
        for (size_t d = 0; d < inputDiffusers.size(); ++d)
            inputDiffusers[d].processBlock (wetLeft, numSamples, kInputDiffuserFeedback[d]);

        // The lines read about 1800 samples back (at 48 kHz), further than any stretch processed at
        // once, so a stretch's reads never see its own writes: the modulated reads, the saturation
        // and the writes each run over the stretch in a pass of their own, and only the two
        // low-passes remain a sample-by-sample recurrence.
        // The LFOs count their exact sines from prepare(), not from the block's start, and the
        // stretches only group samples whose sums do not depend on the grouping: the output is the
        // same whatever the host's block size.
        auto& lfoA = lineA.lfo;
        auto& lfoB = lineB.lfo;
        float lineLowA = lineA.lowPass, lineLowB = lineB.lowPass;
        const int stretchLimit = std::min ({ kStretch, lineA.shortestRead (s.depthA), lineB.shortestRead (s.depthB) });
        std::array<float, kStretch> readA, readB, feedA, feedB;
        for (int start = 0; start < numSamples; start += stretchLimit)
        {
            const int n = std::min (stretchLimit, numSamples - start);
            float* outLeft = wetLeft + start;
            float* outRight = wetRight + start;
            for (int i = 0; i < n; ++i)
            {
                readA[(size_t) i] = lineA.read (lineA.centre + lfoA.next() * s.depthA, i);
                readB[(size_t) i] = lineB.read (lineB.centre + lfoB.next() * s.depthB, i);
            }
            for (int i = 0; i < n; ++i)
            {
                const float y = outLeft[i];
                const float lowA = onePole (readA[(size_t) i], linePole, lineLowA);
                const float lowB = onePole (readB[(size_t) i], linePole, lineLowB);
                feedA[(size_t) i] = drive * (y + self * lowA + cross * lowB);
                feedB[(size_t) i] = drive * (y + self * lowB + cross * lowA);
                outLeft[i] = lowA + kOutputCrossShare * lowB;
                outRight[i] = lowB + kOutputCrossShare * lowA;
            }
            for (auto* feed : { &feedA, &feedB })
                for (int i = 0; i < n; ++i)
                    (*feed)[(size_t) i] = kLineCeiling * fastTanh ((*feed)[(size_t) i]);
            lineA.pushAll (feedA.data(), n);
            lineB.pushAll (feedB.data(), n);
        }
        lineA.lowPass = lineLowA;
        lineB.lowPass = lineLowB;

        outputLeft.processBlock (wetLeft, numSamples, kOutputDiffuserFeedback);
        outputRight.processBlock (wetRight, numSamples, kOutputDiffuserFeedback);
        float outLeft = smoothLeft, outRight = smoothRight;
        for (int i = 0; i < numSamples; ++i)
        {
            const float diffusedLeft = wetLeft[i];
            const float diffusedRight = wetRight[i];
            const float smoothedLeft = onePole (diffusedLeft, outputPole, outLeft);
            const float smoothedRight = onePole (diffusedRight, outputPole, outRight);
            wetLeft[i] = (smoothedLeft + tone * (diffusedLeft - smoothedLeft)) * kWetLevel;
            wetRight[i] = (smoothedRight + tone * (diffusedRight - smoothedRight)) * kWetLevel;
        }
        smoothLeft = outLeft;
        smoothRight = outRight;
    });
}
} // namespace rigforge
