#pragma once

// The audio thread's side of the loaded assets: the amplifier model, the cabinet model and the
// impulse response, taken once per block under the state lock and run in place on the mono signal.

#include <memory>

#include "engine/ChainBlock.h"
#include "engine/RigState.h"

namespace rigforge
{
class ModelStage
{
public:
    void prepare (double sampleRate, int maxBlockSize, RigState& state);

    /** Takes the block's counted references to the installed objects and the cabinet mode. */
    void beginBlock (RigState& state);

    /** New-model detection, the amplifier model, DC blocker and new-model fade-in. */
    void processAmp (ChainBuffers& buffers, const BlockContext& context);

    /** The cabinet stage: impulse response, cabinet model or nothing, with the cabinet trim. */
    void processCabinet (ChainBuffers& buffers, const BlockContext& context);

    /** Releases the block's references. */
    void endBlock();

    /** The cabinet mode copied at the start of the block. */
    int blockCabMode() const noexcept { return cabMode; }

private:
    std::shared_ptr<nam::DSP> ampModel, cabModel;
    std::shared_ptr<IRProcessor> impulseResponse;
    int cabMode = cabModeNone;
    bool cabNamPresent = false;
    juce::String cabNamPath;
};
} // namespace rigforge
