/*
 * Gates a block in place at the pedals' input. A peak follower tracks the level, rising fast and
 * falling over 55 ms, and each sample maps it to a target gain. The gain itself glides toward that
 * target: up at the attack rate, and down over 45 to 95 ms depending on the knob. prepare must run
 * first, since it sets the coefficients that process asserts on and resets the follower and the
 * gain.
 */
#include "effects/NoiseGate.h"

#include <algorithm>
#include <cmath>

#include "dsp/Decibels.h"
#include "dsp/OnePole.h"
#include "nam/isa/FmaCopies.h"

namespace rigforge
{
namespace
{
constexpr double kAttackSeconds = 0.0025;
constexpr double kEnvelopeReleaseSeconds = 0.055;
constexpr double kMinimumGainReleaseSeconds = 0.001;
constexpr float kThresholdSlopeDb = 38.0f;
constexpr float kThresholdAtZeroDb = -72.0f;
constexpr float kSilentEnvelope = 1.0e-6f;

/** The gain release runs from 95 ms at k = 0 down to 45 ms at k = 1. */
double gainReleaseSeconds (float amount)
{
    // At k = 0.5 this gives 70 ms; the 1 ms floor is never reached for k in 0..1.
    return std::max (kMinimumGainReleaseSeconds, (95.0 - 50.0 * amount) * 0.001);
}
} // namespace

void NoiseGate::prepare (double newSampleRate)
{
    jassert (newSampleRate > 0.0);
    sampleRate = newSampleRate;
    attack = (float) timeConstantCoefficient (kAttackSeconds, sampleRate);
    envelopeRelease = (float) timeConstantCoefficient (kEnvelopeReleaseSeconds, sampleRate);
    reset();
}

void NoiseGate::reset() noexcept
{
    envelope = 0.0f;
    gain = 1.0f;
}

float NoiseGate::thresholdDb (float amount) noexcept
{
    return kThresholdSlopeDb * std::clamp (amount, 0.0f, 1.0f) + kThresholdAtZeroDb;
}

void NoiseGate::process (float* samples, int numSamples, float amount) noexcept
{
    // Recurrences of multiply-adds (filters, envelopes, LFOs), sample after sample.
    nam::isa::runBestCopy ([&] () RIGFORGE_LOOP_BODY {
        jassert (attack > 0.0f); // prepare() has set the coefficients
        jassert (samples != nullptr || numSamples <= 0);
        // The negated comparison also returns on a NaN amount, leaving the block and the state
        // untouched.
        if (! (amount > kMinimumAmount))
            return;
        amount = std::min (amount, 1.0f);

        const float threshold = thresholdDb (amount);
        const float closedBelowDb = threshold - kGateRangeDb;
        // The target only needs a logarithm between the closed and open levels.
        const float closedEnvelope = std::max (kSilentEnvelope, decibelsToLinear (closedBelowDb));
        const float openEnvelope = decibelsToLinear (threshold);
        const float gainRelease = (float) timeConstantCoefficient (gainReleaseSeconds (amount), sampleRate);

        for (int i = 0; i < numSamples; ++i)
        {
            const float x = samples[i];
            const float magnitude = std::abs (x);
            envelope += (magnitude - envelope) * (magnitude > envelope ? attack : envelopeRelease);

            float target = 1.0f;
            if (envelope <= closedEnvelope)
                target = 0.0f;
            else if (envelope < openEnvelope)
                target = std::clamp ((linearToDecibels (envelope) - closedBelowDb) / kGateRangeDb, 0.0f, 1.0f);

            // A rising gain reuses the envelope's attack coefficient, while a falling gain uses
            // the knob-dependent release.
            gain += (target - gain) * (target > gain ? attack : gainRelease);
            samples[i] = gain * x;
        }
    });
}
} // namespace rigforge
