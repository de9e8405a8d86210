#include "engine/VoicingStage.h"

namespace rigforge
{
void VoicingStage::prepare (double) {}

void VoicingStage::process (ChainBuffers&, const BlockContext&) {}
} // namespace rigforge
