#include "engine/StereoEffects.h"

namespace rigforge
{
void StereoEffects::prepare (double, int, const ChainParameters&) {}

void StereoEffects::process (ChainBuffers&, const BlockContext&) {}
} // namespace rigforge
