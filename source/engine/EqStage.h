#pragma once

// The four-band EQ, which runs before the amplifier or after the cabinet; moving it fades it out,
// waits at least 12 ms and fades it in at the new place.

#include "engine/ChainBlock.h"

namespace rigforge
{
enum class EqPlace
{
    afterCabinet = 0,
    beforeAmp = 1,
};

class EqStage
{
public:
    void prepare (double sampleRate, const ChainParameters& params);

    /** Decides, at the start of a block, where the EQ runs and its fade target. */
    void beginBlock (const BlockContext& context);

    /** Runs the EQ on the mono signal if it sits at `place` in this block. */
    void processAt (EqPlace place, ChainBuffers& buffers, const BlockContext& context);
};
} // namespace rigforge
