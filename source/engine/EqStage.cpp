#include "engine/EqStage.h"

namespace rigforge
{
void EqStage::prepare (double, const ChainParameters&) {}

void EqStage::beginBlock (const BlockContext&) {}

void EqStage::processAt (EqPlace, ChainBuffers&, const BlockContext&) {}
} // namespace rigforge
