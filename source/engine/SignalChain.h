#pragma once

// The audio thread's chain: input gain and measurement, the pedals, the amplifier and cabinet
// stages, the EQ at either place, the stereo section, the output gains and the limiter, in the
// order the rig plays them. It owns the work buffers and the read-outs the window polls.

#include <atomic>

#include <juce_audio_basics/juce_audio_basics.h>

#include "engine/ChainBlock.h"
#include "engine/DebugLines.h"
#include "dsp/DecibelGain.h"
#include "engine/EqStage.h"
#include "engine/FrontPedals.h"
#include "engine/LevelMatchStage.h"
#include "engine/ModelStage.h"
#include "engine/OutputStage.h"
#include "content/RigState.h"
#include "engine/StereoEffects.h"
#include "engine/TunerStage.h"
#include "engine/VoicingStage.h"

namespace rigforge
{
/** Values published for the window, each a single atomic written by the audio thread. */
struct ChainReadouts
{
    std::atomic<float> inputMeterDb { kMeterFloorDb };
    std::atomic<float> outputMeterDb { kMeterFloorDb };
};

class SignalChain
{
public:
    static constexpr int kMinimumCapacity = 4096;
    static constexpr double kInputRampSeconds = 0.02;

    SignalChain (RigState& state, juce::AudioProcessorValueTreeState& parameters);

    void prepare (double sampleRate, int maximumBlockSize, int numOutputChannels);
    void release();
    void process (juce::AudioBuffer<float>& buffer, int numInputChannels, int numOutputChannels);

    /** Clears the post-amplifier expander's state (the setting was switched off by a restore). */
    void resetExpander() { frontPedals.resetExpander(); }

    int capacity() const noexcept { return blockCapacity; }
    const ChainReadouts& readouts() const noexcept { return published; }
    const CabNamTelemetry& cabNamTelemetry() const noexcept { return modelStage.telemetry(); }
    const TunerReadouts& tunerReadouts() const noexcept { return tuner.readouts(); }
    /** Ends the tuner's analysis in progress; only while no block is being processed. */
    void finishTunerAnalysis() noexcept { tuner.finishAnalysis(); }

private:
    struct InputLevels
    {
        BlockLevel raw, gained;
    };

    OutputGainTargets outputTargets (const ChainParameters& params) const noexcept;
    InputLevels takeInput (const juce::AudioBuffer<float>& buffer, int numInputChannels, int n) noexcept;
    void runMonoSection (const BlockContext& context);
    void postInputDebugLine (const InputLevels& levels, const BlockContext& context);
    void postAmpDebugLine (const BlockLevel& postAmp, const juce::AudioBuffer<float>& buffer, const BlockContext& context);

    RigState& state;
    ChainParameterReader parameterReader;
    ChainParameters params;

    double sampleRate = 48000.0;
    int integerSampleRate = 48000;
    int maxBlockSize = 0;
    int blockCapacity = kMinimumCapacity;

    ChainBuffers buffers;
    DecibelSmoother inputGain;
    FallingMeter inputMeter, outputMeter;
    DebugCountdown inputDebugCountdown, ampDebugCountdown;
    BlockLevel postAmpLevel;

    TunerStage tuner;
    FrontPedals frontPedals;
    EqStage eq;
    ModelStage modelStage;
    VoicingStage voicing;
    StereoEffects stereoEffects;
    LevelMatchStage levelMatch;
    OutputStage outputStage;

    ChainReadouts published;
};
} // namespace rigforge
