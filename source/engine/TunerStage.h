#pragma once

// The tuner's pitch analysis of the raw input, published for the tuner display.

#include <juce_audio_basics/juce_audio_basics.h>

#include "engine/ChainBlock.h"

namespace rigforge
{
class TunerStage
{
public:
    void prepare (double sampleRate, int capacity);

    /** Analyses the raw input channels of the block (before any gain). */
    void process (const juce::AudioBuffer<float>& buffer, int numInputChannels, const BlockContext& context);

    /** Clears the published read-outs (note -1). */
    void resetReadouts();
};
} // namespace rigforge
