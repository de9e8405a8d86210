#pragma once

// The stereo section after the split into left and right: bi-amp doubler, tone switches,
// chorus, tremolo, reverb and headphone crossfeed, in that order.

#include "effects/BiampDoubler.h"
#include "effects/Chorus.h"
#include "effects/HeadphoneCrossfeed.h"
#include "effects/ToneSwitches.h"
#include "effects/VidovReverb.h"
#include "effects/VidovTremolo.h"
#include "engine/ChainBlock.h"

namespace rigforge
{
class StereoEffects
{
public:
    void prepare (double sampleRate, int capacity, const ChainParameters& params);
    void process (ChainBuffers& buffers, const BlockContext& context);

private:
    static ToneSwitches::Settings toneSettings (const ChainParameters& p) noexcept;
    static Chorus::Settings chorusSettings (const ChainParameters& p) noexcept;
    static VidovTremolo::Settings tremoloSettings (const ChainParameters& p) noexcept;
    static VidovReverb::Settings reverbSettings (const ChainParameters& p) noexcept;

    BiampDoubler doubler;
    ToneSwitches toneSwitches;
    Chorus chorus;
    VidovTremolo tremolo;
    VidovReverb reverb;
    HeadphoneCrossfeed crossfeed;
};
} // namespace rigforge
