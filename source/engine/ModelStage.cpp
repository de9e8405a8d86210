/*
 * Runs the loaded assets over the audio thread's mono signal, block by block. prepare, with the
 * audio stopped, resets the installed models for the host rate and block size, and swaps in an
 * impulse response prepared for the new format. Each block then calls beginBlock to copy counted
 * references and the cabinet mode under the state lock, processAmp and processCabinet to run them
 * in place, and endBlock to drop the references. A newly seen amplifier model clears the DC
 * blocker and starts a fade-in. The cabinet stage runs the cabinet model, the impulse response or
 * neither, and the cabinet trim keeps gliding in every case.
 */
#include "engine/ModelStage.h"

#include "content/assets/ModelRateConversion.h"

#include "cabinet/IRProcessor.h"
#include "nam/DSP.h"

namespace rigforge
{
namespace
{
float clampedCabTrim (const ChainParameters& params) noexcept
{
    // The same clamped value serves as the smoother's target and as the trim reported in the
    // telemetry.
    return juce::jlimit (kCabTrimMinDb, kCabTrimMaxDb, params.cabTrim);
}

float levelDb (float gain) noexcept { return gainToDecibels (gain); }

} // namespace

void ModelStage::prepare (double sampleRate, int maxBlockSize, RigState& state, const ChainParameters& params)
{
    jassert (sampleRate > 0.0 && maxBlockSize > 0);
    std::shared_ptr<nam::DSP> installedAmp, installedCab;
    std::shared_ptr<IRProcessor> installedIr;
    {
        const StateLock::ScopedLockType lock (state.stateLock);
        installedAmp = state.assets.ampModel;
        installedCab = state.assets.cabModel;
        installedIr = state.assets.impulseResponse;
    }
    // The audio is stopped, so nothing else runs these objects; resetting them (which prewarms)
    // happens outside the lock so that the loaders never wait for it.
    for (const auto& model : { installedAmp, installedCab })
        if (model != nullptr)
            model->reset (sampleRate, maximumModelBlock (model->expectedSampleRate(), sampleRate, maxBlockSize));
    if (installedIr != nullptr)
        replacePreparedResponse (state, installedIr, installedIr->preparedCopy (maxBlockSize, (double) (int) sampleRate));

    // The runners record the installed models as already seen, so the first block after prepare
    // neither treats them as new nor fades in.
    ampRunner.prepare (sampleRate, installedAmp, &state.notices);
    cabRunner.prepare (sampleRate, installedCab, &state.notices);

    dcBlocker.reset();
    fadeInRemaining = fadeInTotal = 0;
    // The cabinet model's input gain starts at 0 dB; each block where the model runs glides it
    // toward the stored input trim.
    cabNamInputGain.prepare (sampleRate, kCabNamInputRampSeconds, 0.0f);
    cabTrimGain.prepare (sampleRate, kCabTrimRampSeconds, clampedCabTrim (params));
    cabDebugCountdown.clear();
}

void ModelStage::replacePreparedResponse (RigState& state, const std::shared_ptr<IRProcessor>& installed,
                                          std::shared_ptr<IRProcessor> prepared)
{
    // The published response may still be referenced elsewhere; a copy prepared for the new
    // format takes its place, unless a loader published another one meanwhile.
    if (prepared == nullptr)
        return;
    const StateLock::ScopedLockType lock (state.stateLock);
    // If a loader has published another response in the meantime, the prepared copy is simply
    // dropped.
    if (state.assets.impulseResponse == installed)
        state.assets.impulseResponse.swap (prepared);
}

void ModelStage::beginBlock (RigState& state)
{
    const StateLock::ScopedLockType lock (state.stateLock);
    ampModel = state.assets.ampModel;
    cabModel = state.assets.cabModel;
    impulseResponse = state.assets.impulseResponse;
    cabMode = state.assets.cabMode;
    cabNamPresent = state.assets.cabNamPresent;
}

void ModelStage::processAmp (ChainBuffers& buffers, const BlockContext& context)
{
    const int n = context.numSamples;
    jassert (buffers.holds (n));
    float* mono = buffers.mono.data();

    // This must be checked before run, because run records the model as seen; a check made
    // afterwards would never find a change.
    newAmpModel = ampModel != nullptr && ampRunner.isNewModel (ampModel);
    if (newAmpModel)
    {
        dcBlocker.reset();
        cabNamInputGain.snapToTarget();
        // For example, 0.02 s at 48000 Hz gives 960 samples of fade.
        fadeInTotal = fadeInRemaining = (int) std::floor (kFadeInSeconds * context.sampleRate);
    }
    ampRunner.run (mono, n, ampModel, buffers);

    dcBlocker.process (mono, n);
    applyFadeIn (mono, n);
}

void ModelStage::applyFadeIn (float* mono, int n) noexcept
{
    // The gain rises linearly from silence: with a total of 960, the first sample is scaled by 1 -
    // 960/960 = 0 and the last by 1 - 1/960. A total that floors to 0 leaves the loop idle.
    for (int i = 0; i < n && fadeInRemaining > 0; ++i, --fadeInRemaining)
        mono[i] *= 1.0f - (float) fadeInRemaining / (float) fadeInTotal;
}

void ModelStage::processCabinet (ChainBuffers& buffers, const BlockContext& context, RigState& state)
{
    const bool cabModelRuns = cabMode == cabModeNam && cabNamPresent && cabModel != nullptr;
    const bool trimApplies = cabMode == cabModeIr || cabModelRuns;
    // When no cabinet stage applies, the target returns to 0 dB, so the trim is back at unity by
    // the time a stage applies again.
    cabTrimGain.setTargetDecibels (trimApplies ? clampedCabTrim (context.params) : 0.0f);

    if (cabModelRuns)
    {
        runCabinetModel (buffers, context, state);
        return;
    }

    bypassCabinetModel (context);
    if (cabMode == cabModeIr && impulseResponse != nullptr && impulseResponse->isReady())
    {
        runImpulseResponse (buffers, context.numSamples);
        return;
    }
    // Nothing applies the trim now, but it keeps gliding to its target in real time.
    for (int i = 0; i < context.numSamples; ++i)
        cabTrimGain.getNextValue();
}

void ModelStage::bypassCabinetModel (const BlockContext& context)
{
    cabNamInputGain.setTargetDecibels (0.0f);
    // The snap holds the input gain at 0 dB, so a cabinet model that resumes later glides up from
    // unity rather than from a stale value.
    cabNamInputGain.snapToTarget();
    cabDebugCountdown.clear();
    if (cabMode == cabModeNam && context.debugLogging)
        cabTelemetry.publish (CabNamTelemetry::Values {}); // no ready cabinet model: all -120 dB, flag 0
}

void ModelStage::runImpulseResponse (ChainBuffers& buffers, int n)
{
    jassert (buffers.holds (n));
    // The response writes to scratch rather than in place, so the result is copied back into mono.
    impulseResponse->process (buffers.mono.data(), buffers.scratch.data(), n);
    std::copy (buffers.scratch.begin(), buffers.scratch.begin() + n, buffers.mono.begin());
    applyCabTrim (buffers.mono.data(), n);
}

void ModelStage::applyCabTrim (float* mono, int n) noexcept
{
    for (int i = 0; i < n; ++i)
        mono[i] *= cabTrimGain.getNextValue();
}

void ModelStage::runCabinetModel (ChainBuffers& buffers, const BlockContext& context, RigState& state)
{
    const int n = context.numSamples;
    jassert (n > 0 && buffers.holds (n)); // the input trim's mean divides by n
    float* mono = buffers.mono.data();
    const bool measuring = context.debugLogging;
    CabNamTelemetry::Values values;

    if (measuring)
    {
        const auto pre = BlockLevel::measure (mono, n);
        values.prePeakDb = levelDb (pre.peak);
        values.preRmsDb = levelDb (pre.rms);
    }

    cabNamInputGain.setTargetDecibels (state.assets.cabNamInputTrimDb.load());
    double gainSum = 0.0;
    for (int i = 0; i < n; ++i)
    {
        const float gain = cabNamInputGain.getNextValue();
        gainSum += gain;
        mono[i] *= gain;
    }
    // This is the mean of the per-sample linear gains, in dB: a block held at 0.5 throughout
    // reports about -6 dB.
    values.inputTrimDb = levelDb ((float) (gainSum / n));

    // A newly seen cabinet model's input gain jumps to its target here, so from the next block on
    // it applies no further glide.
    if (cabRunner.isNewModel (cabModel))
        cabNamInputGain.snapToTarget();
    cabRunner.run (mono, n, cabModel, buffers);

    if (measuring)
    {
        const auto raw = BlockLevel::measure (mono, n);
        // No clamp runs between the model and the trim, so the clamp readings repeat the raw ones.
        values.rawPeakDb = values.clampPeakDb = levelDb (raw.peak);
        values.rawRmsDb = values.clampRmsDb = levelDb (raw.rms);
    }

    applyCabTrim (mono, n);
    if (! measuring)
        return;

    const auto post = BlockLevel::measure (mono, n);
    values.postPeakDb = levelDb (post.peak);
    values.postRmsDb = levelDb (post.rms);
    values.cabTrimDb = clampedCabTrim (context.params);
    values.resampling = cabRunner.isResampling();
    cabTelemetry.publish (values);
    postCabDebugLine (values, values.cabTrimDb, context, state);
}

void ModelStage::postCabDebugLine (const CabNamTelemetry::Values& v, float cabTrimInUseDb, const BlockContext& context,
                                    RigState& state)
{
    // The countdown reports true about once per second of samples; other blocks post nothing.
    if (! cabDebugCountdown.advance (context.numSamples, context.integerSampleRate))
        return;

    state.notices.post (CabNamDebugNotice { v.prePeakDb, v.preRmsDb, v.inputTrimDb, v.rawPeakDb, v.rawRmsDb, cabTrimInUseDb,
                                            v.clampPeakDb, v.clampRmsDb, v.postPeakDb, v.postRmsDb, v.resampling });
}

void ModelStage::endBlock()
{
    // Replaced objects wait in the loaders' retired list, so these are never the last references.
    ampModel.reset();
    cabModel.reset();
    impulseResponse.reset();
}
} // namespace rigforge
