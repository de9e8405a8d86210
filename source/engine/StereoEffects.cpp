/*
 * Builds each stereo effect's settings from the block's parameters and runs the effects in place
 * on the left and right work buffers. Each effect receives the previous one's output, so the order
 * in process is the order heard. prepare must run first, and only the reverb is given the
 * capacity. Crossfeed comes last and runs only while headphone mode is on.
 */
#include "engine/StereoEffects.h"

namespace rigforge
{
ToneSwitches::Settings StereoEffects::toneSettings (const ChainParameters& p) noexcept
{
    return { p.bloom, ChainParameters::isOn (p.deep), ChainParameters::isOn (p.bright) };
}

Chorus::Settings StereoEffects::chorusSettings (const ChainParameters& p) noexcept
{
    return { ChainParameters::isOn (p.chorusOn), p.chorusRate, p.chorusDepth };
}

VidovTremolo::Settings StereoEffects::tremoloSettings (const ChainParameters& p) noexcept
{
    return { ChainParameters::isOn (p.tremOn), p.tremIntensity, p.tremRate, p.tremMode };
}

VidovReverb::Settings StereoEffects::reverbSettings (const ChainParameters& p) noexcept
{
    return { ChainParameters::isOn (p.reverbOn), p.reverbMix, p.reverbDecay, p.reverbTone, p.reverbMode };
}

void StereoEffects::prepare (double sampleRate, int capacity, const ChainParameters&)
{
    doubler.prepare (sampleRate);
    crossfeed.prepare (sampleRate);
    toneSwitches.prepare (sampleRate);
    chorus.prepare (sampleRate);
    tremolo.prepare (sampleRate);
    reverb.prepare (sampleRate, capacity);
}

void StereoEffects::process (ChainBuffers& buffers, const BlockContext& context)
{
    const auto& p = context.params;
    const int n = context.numSamples;
    // Both side buffers must hold at least n samples.
    jassert (buffers.holds (n));
    float* left = buffers.left.data();
    float* right = buffers.right.data();

    // The doubler is called every block with the bi-amp flag rather than being skipped when it is
    // off.
    doubler.process (left, right, n, ChainParameters::isOn (p.biampOn));
    toneSwitches.process (left, right, n, toneSettings (p));
    chorus.process (left, right, n, chorusSettings (p));
    tremolo.process (left, right, n, tremoloSettings (p));
    reverb.process (left, right, n, reverbSettings (p));
    // Placed after the reverb, so the crossfeed mixes the fully processed channels.
    if (ChainParameters::isOn (p.hpMode))
        crossfeed.process (left, right, n);
}
} // namespace rigforge
