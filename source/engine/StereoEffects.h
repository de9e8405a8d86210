#pragma once

// The stereo section after the split into left and right: bi-amp doubler, tone switches,
// chorus, tremolo, reverb and headphone crossfeed, in that order.

#include "engine/ChainBlock.h"

namespace rigforge
{
class StereoEffects
{
public:
    void prepare (double sampleRate, int capacity, const ChainParameters& params);
    void process (ChainBuffers& buffers, const BlockContext& context);
};
} // namespace rigforge
