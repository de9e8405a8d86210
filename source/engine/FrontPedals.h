#pragma once

// The pedals before the amplifier (noise gate, compressor, Katana, BluesBreaker, Klon, AquaPuss)
// and the post-amplifier expander, in the order and with the bypass rules of the chain.

#include "engine/ChainBlock.h"

namespace rigforge
{
class FrontPedals
{
public:
    void prepare (double sampleRate, int capacity, const ChainParameters& params);

    /** Noise gate, compressor, Katana, the two overdrives in `drive_order`, AquaPuss delay. */
    void process (ChainBuffers& buffers, const BlockContext& context);

    /** The expander after the amplifier, when the setting enables it. */
    void processExpander (ChainBuffers& buffers, const BlockContext& context);

    /** Clears the expander's envelope (a new amplifier model, or the setting switched off). */
    void resetExpander();
};
} // namespace rigforge
