#include "engine/TunerStage.h"

namespace rigforge
{
void TunerStage::prepare (double, int) {}

void TunerStage::process (const juce::AudioBuffer<float>&, int, const BlockContext&) {}

void TunerStage::resetReadouts() {}
} // namespace rigforge
