#include "engine/LevelMatchStage.h"

namespace rigforge
{
void LevelMatchStage::prepare (double) {}

void LevelMatchStage::capture (const float*, const float*, const BlockContext&) {}
} // namespace rigforge
