/*
 * Runs each audio block through the rig and publishes meter levels and debug notices. prepare
 * records the host format in the shared state under its lock, refreshes the parameters, and sizes
 * the stages and work buffers. process reads the parameters, feeds the tuner, and mixes the input
 * to mono with a smoothed gain. It then runs the mono section and copies mono into left and right
 * for the stereo effects. Finally it applies the output gains into the host buffer, captures
 * level-match data and limits. prepare must run first: a block larger than the prepared capacity
 * is silenced.
 */
#include "engine/SignalChain.h"

namespace rigforge
{
namespace
{
/** Peak and RMS of the final output over the left channel and, when present, the right one. */
BlockLevel measureFinalOutput (const juce::AudioBuffer<float>& buffer, int n) noexcept
{
    // Channel 0 must exist and n must not exceed the buffer's sample count.
    const float* left = buffer.getReadPointer (0);
    const float* right = buffer.getNumChannels() >= 2 ? buffer.getReadPointer (1) : nullptr;
    BlockLevel level;
    double sumSquares = 0.0;
    for (int i = 0; i < n; ++i)
    {
        const float l = finiteOrZero (left[i]);
        level.peak = std::max (level.peak, std::abs (l));
        sumSquares += (double) l * l;
        if (right != nullptr)
        {
            // A non-finite right sample is replaced by the cleaned left one, so one bad channel
            // cannot swamp the peak or the RMS.
            const float r = std::isfinite (right[i]) ? right[i] : l;
            level.peak = std::max (level.peak, std::abs (r));
            sumSquares += (double) r * r;
        }
    }
    // Stereo counts two terms per frame: n = 256 gives 512 squares averaged together. When n is 0
    // the RMS is 0, with no division.
    const int measured = n * (right != nullptr ? 2 : 1);
    level.rms = measured > 0 ? (float) std::sqrt (sumSquares / measured) : 0.0f;
    return level;
}
} // namespace

SignalChain::SignalChain (RigState& sharedState, juce::AudioProcessorValueTreeState& parameters)
    : state (sharedState), parameterReader (parameters), levelMatch (sharedState)
{
    // Filled here so params holds current values even before prepare runs.
    parameterReader.read (params);
}

OutputGainTargets SignalChain::outputTargets (const ChainParameters& p) const noexcept
{
    OutputGainTargets targets;
    targets.outputDb = p.output;
    targets.autoLevelDb = state.settings.modelAutoLevelEnabled.load() != 0 ? state.assets.autoLevelGainDb.load() : 0.0f;
    targets.modelTrimDb = juce::jlimit (kModelTrimMinDb, kModelTrimMaxDb, p.modelTrim);
    targets.sceneDb = state.sceneTrims.outputTrimDb (ChainParameters::choiceIndex (p.scenePreset));
    return targets;
}

void SignalChain::prepare (double newSampleRate, int maximumBlockSize, int numOutputChannels)
{
    jassert (newSampleRate > 0.0 && maximumBlockSize > 0);
    {
        // Holding the lock keeps these fields consistent with the hostFormatGeneration bump, which
        // lets readers of the shared state spot a format change.
        const StateLock::ScopedLockType lock (state.stateLock);
        sampleRate = newSampleRate;
        // Truncated, so 44100.0 becomes 44100. The debug countdowns measure their periods with
        // this value.
        integerSampleRate = (int) newSampleRate;
        maxBlockSize = maximumBlockSize;
        // Never below kMinimumCapacity: a host block of 512 still gives a capacity of 4096.
        blockCapacity = std::max (kMinimumCapacity, maximumBlockSize);
        state.assets.hostSampleRate = integerSampleRate;
        state.assets.hostBlockSize = maximumBlockSize;
        ++state.assets.hostFormatGeneration;
        inputDebugCountdown.clear();
        ampDebugCountdown.clear();
    }

    // Refreshed before the stages are prepared, so each starts from the current settings.
    parameterReader.read (params);

    frontPedals.prepare (sampleRate, blockCapacity, params);
    eq.prepare (sampleRate, params);
    voicing.prepare (sampleRate);
    stereoEffects.prepare (sampleRate, blockCapacity, params);
    tuner.prepare (sampleRate, blockCapacity);

    buffers.allocate (blockCapacity);

    inputGain.prepare (sampleRate, kInputRampSeconds, params.input);
    outputStage.prepare (sampleRate, blockCapacity, numOutputChannels, outputTargets (params));

    levelMatch.prepare (sampleRate);
    inputMeter.reset();
    outputMeter.reset();
    published.inputMeterDb.store (kMeterFloorDb);
    published.outputMeterDb.store (kMeterFloorDb);
    tuner.resetReadouts();

    // Given the host's maximum block size rather than blockCapacity.
    modelStage.prepare (sampleRate, maximumBlockSize, state, params);
}

void SignalChain::release()
{
    buffers.release();
}

SignalChain::InputLevels SignalChain::takeInput (const juce::AudioBuffer<float>& buffer, int numInputChannels, int n) noexcept
{
    const float* left = buffer.getReadPointer (0);
    const float* right = numInputChannels >= 2 ? buffer.getReadPointer (1) : nullptr;
    float* mono = buffers.mono.data();

    InputLevels levels;
    double rawSquares = 0.0, gainedSquares = 0.0;
    for (int i = 0; i < n; ++i)
    {
        // Stereo input is averaged, so L = 0.4 and R = 0.2 give 0.3.
        const float x = right != nullptr ? 0.5f * (left[i] + right[i]) : left[i];
        const float g = inputGain.getNextValue();
        mono[i] = x * g;

        const float rawSample = finiteOrZero (x);
        // The gained peak uses the wider raw channel, not the mix. With L = 0.5 and R = -0.5 the
        // mono sample is 0, yet the meter still sees 0.5 times the gain.
        const float widest = right != nullptr ? std::max (std::abs (finiteOrZero (left[i])), std::abs (finiteOrZero (right[i])))
                                              : std::abs (rawSample);
        levels.raw.peak = std::max (levels.raw.peak, std::abs (rawSample));
        levels.gained.peak = std::max (levels.gained.peak, g * widest);
        rawSquares += (double) rawSample * rawSample;
        const float gainedSample = finiteOrZero (mono[i]);
        gainedSquares += (double) gainedSample * gainedSample;
    }
    // process returns before calling this when n <= 0, so the division is by a positive count.
    levels.raw.rms = (float) std::sqrt (rawSquares / n);
    levels.gained.rms = (float) std::sqrt (gainedSquares / n);
    return levels;
}

void SignalChain::process (juce::AudioBuffer<float>& buffer, int numInputChannels, int numOutputChannels)
{
    const int n = buffer.getNumSamples();
    // Clamped so that neither loop nor read goes past the channels the buffer really has.
    numInputChannels = std::min (numInputChannels, buffer.getNumChannels());
    numOutputChannels = std::min (numOutputChannels, buffer.getNumChannels());

    // Output channels with no matching input are cleared before any early return, so they stay
    // silent on every path.
    for (int channel = numInputChannels; channel < numOutputChannels; ++channel)
        buffer.clear (channel, 0, n);

    if (numOutputChannels <= 0 || n <= 0 || numInputChannels <= 0)
        return;
    // Oversized blocks, or buffers not yet allocated, give silence rather than writing past the
    // work buffers.
    if (n > blockCapacity || buffers.mono.size() < (size_t) n)
    {
        buffer.clear();
        return;
    }

    BlockContext context { n, sampleRate, integerSampleRate, params, numOutputChannels };
    context.debugLogging = state.settings.debugLoggingEnabled.load();
    context.postNamExpanderEnabled = state.settings.postNamExpanderEnabled.load() != 0;
    context.noiseGateThresholdDb = state.settings.noiseGateThresholdDb.load();
    parameterReader.read (params);
    inputGain.setTargetDecibels (params.input);
    outputStage.setTargets (outputTargets (params));

    // The tuner sees the raw host input, before the input gain.
    if (ChainParameters::isOn (params.tunerOn))
        tuner.process (buffer, numInputChannels, context);

    const auto inputLevels = takeInput (buffer, numInputChannels, n);
    postInputDebugLine (inputLevels, context);
    // preGate keeps a copy of the gained input as it was before the mono section changes mono.
    std::copy (buffers.mono.begin(), buffers.mono.begin() + n, buffers.preGate.begin());
    published.inputMeterDb.store (inputMeter.update (inputLevels.gained.peak, n, sampleRate));

    runMonoSection (context);

    std::copy (buffers.mono.begin(), buffers.mono.begin() + n, buffers.left.begin());
    std::copy (buffers.mono.begin(), buffers.mono.begin() + n, buffers.right.begin());
    stereoEffects.process (buffers, context);

    // Output gains go into the host buffer and return the peak for the output meter. The meter and
    // the level-match capture therefore measure the signal before the limiter.
    const float outputPeak = outputStage.applyGains (buffers, buffer, n);
    levelMatch.capture (buffers.left.data(), buffers.right.data(), context);
    published.outputMeterDb.store (outputMeter.update (outputPeak, n, sampleRate));
    outputStage.limit (buffer, n);

    // postAmpLevel is refreshed only while debug logging is on, so the line reports the amplifier
    // level of this block.
    postAmpDebugLine (postAmpLevel, buffer, context);
    modelStage.endBlock();
}

void SignalChain::runMonoSection (const BlockContext& context)
{
    frontPedals.process (buffers, context);

    eq.beginBlock (context);
    eq.processAt (EqPlace::beforeAmp, buffers, context);

    modelStage.beginBlock (state);
    modelStage.processAmp (buffers, context);
    // When the amplifier model changes, the expander state is cleared before it runs on the new
    // model's output.
    if (modelStage.ampModelChanged())
        frontPedals.resetExpander(); // a new amplifier starts the expander afresh
    // Measured straight after the amplifier, before the expander and the cabinet.
    if (context.debugLogging)
        postAmpLevel = BlockLevel::measure (buffers.mono.data(), context.numSamples);

    if (context.postNamExpanderEnabled)
        frontPedals.processExpander (buffers, context);

    modelStage.processCabinet (buffers, context, state);
    eq.processAt (EqPlace::afterCabinet, buffers, context);

    // Voicing is skipped while the block's cabinet mode is cabModeNam.
    if (modelStage.blockCabMode() != cabModeNam)
        voicing.process (buffers, context);
}

void SignalChain::postInputDebugLine (const InputLevels& levels, const BlockContext& context)
{
    if (! context.debugLogging)
    {
        // Cleared while logging is off, so a log that is switched on again starts a fresh period.
        inputDebugCountdown.clear();
        return;
    }
    // advance counts samples at the integer rate and lets a notice through only when its period
    // has elapsed.
    if (! inputDebugCountdown.advance (context.numSamples, integerSampleRate))
        return;

    state.notices.post (InputDebugNotice { levels.raw, levels.gained, params.input });
}

void SignalChain::postAmpDebugLine (const BlockLevel& postAmp, const juce::AudioBuffer<float>& buffer, const BlockContext& context)
{
    if (! context.debugLogging)
    {
        ampDebugCountdown.clear();
        return;
    }
    if (! ampDebugCountdown.advance (context.numSamples, integerSampleRate))
        return;

    state.notices.post (AmpDebugNotice { postAmp, measureFinalOutput (buffer, context.numSamples), modelStage.blockCabMode() });
}
} // namespace rigforge
