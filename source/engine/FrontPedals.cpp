#include "engine/FrontPedals.h"

namespace rigforge
{
void FrontPedals::prepare (double, int, const ChainParameters&) {}

void FrontPedals::process (ChainBuffers&, const BlockContext&) {}

void FrontPedals::processExpander (ChainBuffers&, const BlockContext&) {}

void FrontPedals::resetExpander() {}
} // namespace rigforge
