#include "engine/ModelStage.h"

namespace rigforge
{
void ModelStage::prepare (double, int, RigState&) {}

void ModelStage::beginBlock (RigState& state)
{
    const juce::SpinLock::ScopedLockType lock (state.stateLock);
    ampModel = state.assets.ampModel;
    cabModel = state.assets.cabModel;
    impulseResponse = state.assets.impulseResponse;
    cabMode = state.assets.cabMode;
    cabNamPresent = state.assets.cabNamPresent;
    cabNamPath = state.assets.cabNamPath;
}

void ModelStage::processAmp (ChainBuffers&, const BlockContext&) {}

void ModelStage::processCabinet (ChainBuffers&, const BlockContext&) {}

void ModelStage::endBlock()
{
    ampModel.reset();
    cabModel.reset();
    impulseResponse.reset();
}
} // namespace rigforge
