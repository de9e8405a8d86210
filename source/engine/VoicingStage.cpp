/*
 * Applies cabinet voicing in place to the mono work buffer, chosen each block by the cabVoice
 * parameter.
 */
#include "engine/VoicingStage.h"

namespace rigforge
{
void VoicingStage::prepare (double sampleRate)
{
    voicing.prepare (sampleRate);
}

void VoicingStage::process (ChainBuffers& buffers, const BlockContext& context)
{
    jassert (buffers.holds (context.numSamples));
    voicing.process (buffers.mono.data(), context.numSamples, context.params.cabVoice);
}
} // namespace rigforge
