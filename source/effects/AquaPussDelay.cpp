/*
 * Runs the AquaPuss echo; prepare must come first, since it sizes the line from the integer sample
 * rate and sets the repeat filters. Each process call reads an interpolated tap behind the write
 * index. It passes that tap through an RC high-pass and then a one-pole low-pass, writes the input
 * plus the fed-back echo, and leaves only the echo in the buffer. The static mix then blends that
 * echo into the dry signal.
 */
#include "effects/AquaPussDelay.h"

#include <algorithm>
#include <cmath>

#include "dsp/EqualPowerMix.h"
#include "dsp/OnePole.h"
#include "nam/isa/FmaCopies.h"

namespace rigforge
{
namespace
{
constexpr double kShortestDelayMs = 20.0;
constexpr double kDelayRangeMs = 580.0;
constexpr double kHighPassTimeConstant = 0.00093620556; // a 170 Hz one-pole high-pass
constexpr double kLowPassHz = 9000.0;
constexpr int kGuardSamples = 2;
} // namespace

void AquaPussDelay::prepare (double sampleRate)
{
    jassert (sampleRate > 0.0);
    integerRate = std::max (1, (int) sampleRate);
    // Room for the longest delay, 650 ms: at 48 kHz that is 31200 samples, and never fewer than
    // two, so the clamp in delaySamples keeps a range.
    length = std::max (2, (int) (integerRate * kMaximumDelayMs / 1000.0));
    line.assign ((size_t) (length + kGuardSamples), 0.0f);
    highPassFactor = (float) rcHighPassFactor (kHighPassTimeConstant, integerRate);
    lowPassPole = (float) cutoffPole (kLowPassHz, integerRate);
    reset();
}

void AquaPussDelay::reset() noexcept
{
    std::fill (line.begin(), line.end(), 0.0f);
    writeIndex = 0;
    previousRead = highPassed = lowPassed = 0.0f;
}

double AquaPussDelay::delaySamples (float delay) const noexcept
{
    const double ms = kShortestDelayMs + kDelayRangeMs * (double) delay;
    // The knob maps linearly onto 20..600 ms; at 48 kHz, 0.5 gives 310 ms, or 14880 samples.
    // Clamping to length − 1 keeps the read behind the write.
    return std::clamp (ms * 0.001 * integerRate, 1.0, (double) (length - 1));
}

void AquaPussDelay::process (float* samples, int numSamples, float delay, float feedback) noexcept
{
    // Recurrences of multiply-adds (filters, envelopes, LFOs), sample after sample.
    nam::isa::runBestCopy ([&] () RIGFORGE_LOOP_BODY {
        jassert (! line.empty()); // prepare() has sized the delay line
        jassert (samples != nullptr || numSamples <= 0);
        if (line.empty())
            return;
        // A NaN or infinite knob falls back to the shortest delay.
        const double delayInSamples = delaySamples (std::isfinite (delay) ? delay : 0.0f);
        const int whole = (int) delayInSamples;
        const float fraction = (float) (delayInSamples - whole);
        const float f = std::clamp (feedback, 0.0f, kMaximumFeedback);
        float* buffer = line.data();

        for (int i = 0; i < numSamples; ++i)
        {
            int read = writeIndex - whole;
            if (read < 0)
                read += length;
            const int older = read > 0 ? read - 1 : length - 1;
            // Linear interpolation towards the sample one older, so the delay is whole + fraction
            // samples.
            const float r = buffer[read] + (buffer[older] - buffer[read]) * fraction;

            highPassed = (highPassed + r - previousRead) * highPassFactor;
            lowPassed = (1.0f - lowPassPole) * highPassed + lowPassPole * lowPassed;
            previousRead = r;

            // The read above comes before this write, so it only sees earlier samples. The
            // fed-back part is the filtered echo, so each repeat is filtered again.
            buffer[writeIndex] = f * lowPassed + samples[i];
            samples[i] = lowPassed;
            if (++writeIndex >= length)
                writeIndex = 0;
        }
    });
}

void AquaPussDelay::mix (float* dry, const float* wet, const float* fade, int numSamples, float mix) noexcept
{
    jassert ((dry != nullptr && wet != nullptr && fade != nullptr) || numSamples <= 0);
    const float share = std::clamp (mix, 0.0f, 1.0f);
    // The fade is constant once settled, so the angle's cosine and sine are only recomputed when
    // the fade moves.
    float lastFade = -1.0f;
    EqualPowerShares shares;
    for (int i = 0; i < numSamples; ++i)
    {
        if (fade[i] != lastFade)
        {
            lastFade = fade[i];
            // For example, fade 1 and mix 0.5 give θ = π/4, so both shares are about 0.707.
            shares = sineLawShares ((double) (lastFade * share));
        }
        dry[i] = shares.mix (dry[i], wet[i]);
    }
}
} // namespace rigforge
