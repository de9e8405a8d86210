#pragma once

// The cabinet voicing: fixed band-limit filters and the `cab_voice` filters, which shape the
// mono signal whenever no cabinet model runs.

#include "effects/CabinetVoicing.h"
#include "engine/ChainBlock.h"

namespace rigforge
{
class VoicingStage
{
public:
    void prepare (double sampleRate);
    void process (ChainBuffers& buffers, const BlockContext& context);

private:
    CabinetVoicing voicing;
};
} // namespace rigforge
