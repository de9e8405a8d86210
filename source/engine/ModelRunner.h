#pragma once

// Runs one neural model (the amplifier or the cabinet model) over the mono signal in place, at the
// model's own sample rate when it differs from the host's: a Lanczos converter on each side, with
// fixed buffers so that the audio thread never allocates.

#include <memory>
#include <vector>

#include "cabinet/LanczosResampler.h"
#include "content/AudioThreadNotices.h"
#include "content/assets/ModelRateConversion.h"
#include "engine/ChainBlock.h"

namespace nam
{
class DSP;
}

namespace rigforge
{
class ModelRunner
{
public:
    /** Host-rate samples converted in one piece; longer blocks are run in several pieces. */
    static constexpr int kHostBufferSize = 8192;
    /** Model-rate samples one piece can give: the host piece at the highest ratio allowed plus the
        converter's margin. */
    static constexpr int kModelBufferSize = (int) kMaximumResampleRatio * kHostBufferSize + kResamplerMarginFrames;

    ModelRunner();

    /** Off the audio thread: makes the converters (once), takes the new host rate, marks the
        slot for reconfiguration and records `installed` as already seen. A converter's news (a
        truncated rate) goes to `notices` when given. */
    void prepare (double hostSampleRate, std::shared_ptr<nam::DSP> installed, AudioThreadNotices* notices = nullptr);

    /** True when `model` is not the one this slot ran last. */
    bool isNewModel (const std::shared_ptr<nam::DSP>& model) const noexcept { return model != lastSeen; }

    /** Runs `model` over `mono` in place. */
    void run (float* mono, int n, const std::shared_ptr<nam::DSP>& model, ChainBuffers& buffers) noexcept;

    bool isResampling() const noexcept { return resampling; }

private:
    void configure (const nam::DSP& model) noexcept;
    void runAtHostRate (float* mono, int n, nam::DSP& model, ChainBuffers& buffers) noexcept;
    void runResampledPiece (float* mono, int n, nam::DSP& model) noexcept;

    AudioThreadNotices* noticeQueue = nullptr;
    double hostRate = 48000.0;
    bool reconfigurePending = false;
    double rateInUse = 48000.0;
    bool resampling = false;
    std::unique_ptr<LanczosResampler> toModelRate, toHostRate;
    std::vector<double> hostInput, hostOutput, modelInput, modelOutput;
    /** Held as a counted reference, so that its address can never be reused by a newer model
        while the slot still compares against it. */
    std::shared_ptr<nam::DSP> lastSeen;
};
} // namespace rigforge
