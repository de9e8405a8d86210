#pragma once

// The audio thread's side of the loaded assets: the amplifier model, the cabinet model and the
// impulse response, taken once per block under the state lock and run in place on the mono signal.

#include <memory>

#include "engine/CabNamTelemetry.h"
#include "engine/ChainBlock.h"
#include "engine/DcBlocker.h"
#include "engine/DebugLines.h"
#include "dsp/DecibelGain.h"
#include "engine/ModelRunner.h"
#include "content/RigState.h"

namespace rigforge
{
class ModelStage
{
public:
    static constexpr double kFadeInSeconds = 0.02;
    static constexpr double kCabNamInputRampSeconds = 0.01;
    static constexpr double kCabTrimRampSeconds = 0.03;

    /** Off the audio thread: resets the installed models for the host rate and block size,
        prepares the impulse response, and sets up the cabinet gains. */
    void prepare (double sampleRate, int maxBlockSize, RigState& state, const ChainParameters& params);

    /** Takes the block's counted references to the installed objects and the cabinet mode. */
    void beginBlock (RigState& state);

    /** New-model detection, the amplifier model, DC blocker and new-model fade-in. */
    void processAmp (ChainBuffers& buffers, const BlockContext& context);

    /** True when this block's amplifier model was newly installed (the expander starts afresh). */
    bool ampModelChanged() const noexcept { return newAmpModel; }

    /** The cabinet stage: impulse response, cabinet model or nothing, with the cabinet trim. */
    void processCabinet (ChainBuffers& buffers, const BlockContext& context, RigState& state);

    /** Releases the block's references. */
    void endBlock();

    /** The cabinet mode copied at the start of the block. */
    int blockCabMode() const noexcept { return cabMode; }

    const CabNamTelemetry& telemetry() const noexcept { return cabTelemetry; }
    bool isAmpResampling() const noexcept { return ampRunner.isResampling(); }
    bool isCabResampling() const noexcept { return cabRunner.isResampling(); }

private:
    void applyFadeIn (float* mono, int n) noexcept;
    static void replacePreparedResponse (RigState& state, const std::shared_ptr<IRProcessor>& installed,
                                         std::shared_ptr<IRProcessor> prepared);
    void runCabinetModel (ChainBuffers& buffers, const BlockContext& context, RigState& state);
    void bypassCabinetModel (const BlockContext& context);
    void runImpulseResponse (ChainBuffers& buffers, int n);
    void applyCabTrim (float* mono, int n) noexcept;
    /** Posts the cabinet-model debug line's numbers about once per second. */
    void postCabDebugLine (const CabNamTelemetry::Values& values, float cabTrimInUseDb, const BlockContext& context,
                           RigState& state);

    // The block's references, released by endBlock.
    std::shared_ptr<nam::DSP> ampModel, cabModel;
    std::shared_ptr<IRProcessor> impulseResponse;
    int cabMode = cabModeNone;
    bool cabNamPresent = false;

    ModelRunner ampRunner, cabRunner;
    DcBlocker dcBlocker;
    bool newAmpModel = false;
    int fadeInRemaining = 0, fadeInTotal = 0;

    DecibelSmoother cabNamInputGain, cabTrimGain;
    CabNamTelemetry cabTelemetry;
    DebugCountdown cabDebugCountdown;
};
} // namespace rigforge
