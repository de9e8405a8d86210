#pragma once

// The cabinet voicing: fixed band-limit filters and the `cab_voice` filters, which shape the
// mono signal whenever no cabinet model runs.

#include "engine/ChainBlock.h"

namespace rigforge
{
class VoicingStage
{
public:
    void prepare (double sampleRate);
    void process (ChainBuffers& buffers, const BlockContext& context);
};
} // namespace rigforge
