/*
 * Runs the mono signal through the pedals before the amplifier and, in a separate call, through
 * the expander after it. process zeroes non-finite samples and runs the noise gate, then the
 * compressor, the drives in the chosen order and the delay. The compressor, drives and delay each
 * have their own BypassFade. The compressor and delay blend a wet copy made in scratch using
 * per-sample fade values, while the drives pass mono and scratch to their fade's run. prepare must
 * come first: it sets blockCapacity and the fade-value storage that every block of up to that many
 * samples uses.
 */
#include "engine/FrontPedals.h"

#include <cmath>

namespace rigforge
{
namespace
{
/** `drive_order` 0 ("KAT->BB->KLON") puts the BluesBreaker before the Klon. */
bool bluesBreakerFirst (float driveOrder) noexcept { return ChainParameters::choiceIndex (driveOrder) == 0; }

bool fits (const std::vector<float>& buffer, int numSamples) noexcept { return buffer.size() >= (size_t) numSamples; }

/** A non-finite sample would stay in every filter's memory and the delay line and silence the rig
    until the next prepare; it becomes 0, as it would at the output. */
void silenceNonFiniteSamples (float* samples, int numSamples) noexcept
{
    for (int i = 0; i < numSamples; ++i)
        if (! std::isfinite (samples[i]))
            samples[i] = 0.0f;
}
} // namespace

void FrontPedals::prepare (double sampleRate, int capacity, const ChainParameters& params)
{
    jassert (sampleRate > 0.0 && capacity > 0);
    blockCapacity = capacity;
    // fadeValues is sized to the capacity here, so takeFadeValues never allocates on the audio
    // thread.
    fadeValues.assign ((size_t) capacity, 0.0f);

    compressor.prepare (sampleRate);
    katana.prepare (sampleRate, capacity);
    bluesBreaker.prepare (sampleRate, capacity);
    klon.prepare (sampleRate, capacity);
    aquaPuss.prepare (sampleRate);
    noiseGate.prepare (sampleRate);
    expander.prepare (sampleRate);
    // A reset requested before this prepare is dropped.
    expanderResetPending.store (false);

    // Each fade starts at its switch's current position, so a pedal that is already on is heard at
    // once.
    compressorFade.prepare (sampleRate, ChainParameters::isOn (params.compOn));
    katanaFade.prepare (sampleRate, ChainParameters::isOn (params.katanaOn));
    bluesBreakerFade.prepare (sampleRate, ChainParameters::isOn (params.bbOn));
    klonFade.prepare (sampleRate, ChainParameters::isOn (params.klonOn));
    aquaPussFade.prepare (sampleRate, ChainParameters::isOn (params.aquaOn));
}

void FrontPedals::process (ChainBuffers& buffers, const BlockContext& context)
{
    const int n = context.numSamples;
    jassert (n <= blockCapacity && buffers.holds (n));
    // In release builds, a block that is empty, longer than prepared or larger than the buffers
    // passes through unprocessed instead of overrunning them.
    if (n <= 0 || n > blockCapacity || ! fits (buffers.mono, n) || ! fits (buffers.scratch, n))
        return;

    // Zeroed before the gate or any filter can store them in its memory.
    silenceNonFiniteSamples (buffers.mono.data(), n);
    noiseGate.process (buffers.mono.data(), n, context.params.noiseGate);
    runCompressor (buffers, context);
    runDrives (buffers, context);
    runAquaPuss (buffers, context);
}

void FrontPedals::processExpander (ChainBuffers& buffers, const BlockContext& context)
{
    const int n = context.numSamples;
    jassert (buffers.holds (n));
    if (n <= 0 || ! fits (buffers.mono, n))
        return;
    // exchange takes the request and clears it in one step, so a reset asked for from another
    // thread is carried out once, here on the audio thread.
    if (expanderResetPending.exchange (false))
        expander.reset();

    // The expander's detector reads preGate when that buffer is large enough; otherwise it gets
    // null.
    const float* detector = fits (buffers.preGate, n) ? buffers.preGate.data() : nullptr;
    expander.process (buffers.mono.data(), detector, n, context.noiseGateThresholdDb);
}

void FrontPedals::resetExpander()
{
    expanderResetPending.store (true);
}

bool FrontPedals::keepsRunning (BypassFade& fade, float switchValue) noexcept
{
    const bool on = ChainParameters::isOn (switchValue);
    fade.setSwitch (on);
    // Off and faded below kAudibleFade, the pedal is skipped and the mono signal passes through
    // unchanged.
    return on || fade.currentValue() >= kAudibleFade;
}

const float* FrontPedals::takeFadeValues (BypassFade& fade, int numSamples) noexcept
{
    // Advances the fade one step per sample, so the ramp keeps time only if each block takes
    // exactly n values; process has already checked that n is at most blockCapacity.
    for (int i = 0; i < numSamples; ++i)
        fadeValues[(size_t) i] = fade.nextValue();
    return fadeValues.data();
}

void FrontPedals::runCompressor (ChainBuffers& buffers, const BlockContext& context)
{
    const auto& p = context.params;
    if (! keepsRunning (compressorFade, p.compOn))
        return;

    const int n = context.numSamples;
    // The dry signal stays in mono while the compressor works on a copy in scratch; mix then
    // combines the two using blend, level and the fade.
    std::copy (buffers.mono.begin(), buffers.mono.begin() + n, buffers.scratch.begin());
    compressor.compress (buffers.scratch.data(), n, p.compSustain);
    Compressor::mix (buffers.mono.data(), buffers.scratch.data(), takeFadeValues (compressorFade, n), n, p.compBlend, p.compLevel);
}

void FrontPedals::runDrives (ChainBuffers& buffers, const BlockContext& context)
{
    // Katana always runs first; driveOrder index 0 puts BluesBreaker before Klon, and any other
    // index reverses them.
    runKatana (buffers, context);
    if (bluesBreakerFirst (context.params.driveOrder))
    {
        runBluesBreaker (buffers, context);
        runKlon (buffers, context);
    }
    else
    {
        runKlon (buffers, context);
        runBluesBreaker (buffers, context);
    }
}

void FrontPedals::runKatana (ChainBuffers& buffers, const BlockContext& context)
{
    const auto& p = context.params;
    const KatanaBoost::Settings settings { p.katanaBoost, p.katanaVolume };
    katanaFade.setSwitch (ChainParameters::isOn (p.katanaOn));
    // The drives have no mixing law of their own: the fade's run gets mono, scratch as working
    // space and the processing as a callback.
    katanaFade.run (buffers.mono.data(), buffers.scratch.data(), context.numSamples,
                    [this, &settings] (float* samples, int n) { katana.process (samples, n, settings); });
}

void FrontPedals::runBluesBreaker (ChainBuffers& buffers, const BlockContext& context)
{
    const auto& p = context.params;
    const BluesBreaker::Settings settings { p.bbGain, p.bbTone, p.bbVolume };
    bluesBreakerFade.setSwitch (ChainParameters::isOn (p.bbOn));
    bluesBreakerFade.run (buffers.mono.data(), buffers.scratch.data(), context.numSamples,
                          [this, &settings] (float* samples, int n) { bluesBreaker.process (samples, n, settings); });
}

void FrontPedals::runKlon (ChainBuffers& buffers, const BlockContext& context)
{
    const auto& p = context.params;
    const KlonDrive::Settings settings { p.klonGain, p.klonTreble, p.klonOutput };
    klonFade.setSwitch (ChainParameters::isOn (p.klonOn));
    klonFade.run (buffers.mono.data(), buffers.scratch.data(), context.numSamples,
                  [this, &settings] (float* samples, int n) { klon.process (samples, n, settings); });
}

void FrontPedals::runAquaPuss (ChainBuffers& buffers, const BlockContext& context)
{
    const auto& p = context.params;
    if (! keepsRunning (aquaPussFade, p.aquaOn))
        return;

    const int n = context.numSamples;
    // Same dry/wet pattern as the compressor: the delay processes a copy in scratch, and mix
    // blends it into mono by aquaMix and the fade.
    std::copy (buffers.mono.begin(), buffers.mono.begin() + n, buffers.scratch.begin());
    aquaPuss.process (buffers.scratch.data(), n, p.aquaDelay, p.aquaFeedback);
    AquaPussDelay::mix (buffers.mono.data(), buffers.scratch.data(), takeFadeValues (aquaPussFade, n), n, p.aquaMix);
}
} // namespace rigforge
