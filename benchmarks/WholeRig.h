#pragma once

// The rig as a player runs it, for the whole-rig benchmarks: every unit on, a standard-size
// WaveNet amplifier (trained at 48 kHz, so converted on other device rates) and a one-second
// impulse response in the cabinet stage. The model's weights and the response are made here from
// fixed seeds, so every run times the same work.

#include <memory>
#include <optional>
#include <random>

#include <nlohmann/json.hpp>

#include "BenchmarkSupport.h"
#include "content/parameters/ParameterIds.h"
#include "engine/RigforgeAudioProcessor.h"

namespace rigforge::bench
{
inline constexpr double kWholeRigModelRate = 48000.0;

/** The standard WaveNet: an array of 16 channels (head 8) and one of 8 channels (head 1), kernel
    3, dilations 1 … 512 in each, with seeded random weights small enough to keep it out of
    saturation. */
inline nlohmann::json standardWaveNet()
{
    const std::vector<int> dilations { 1, 2, 4, 8, 16, 32, 64, 128, 256, 512 };
    auto array = [&] (int input, int channels, int head, bool bias) {
        return nlohmann::json { { "input_size", input }, { "condition_size", 1 }, { "channels", channels }, { "head_size", head },
                                { "kernel_size", 3 }, { "dilations", dilations }, { "activation", "Tanh" },
                                { "gated", false }, { "head_bias", bias } };
    };
    auto weightsOf = [&] (int input, int channels, int head, bool bias) {
        const int perLayer = channels * channels * 3 + channels + channels + channels * channels + channels;
        return input * channels + (int) dilations.size() * perLayer + channels * head + (bias ? head : 0);
    };
    std::vector<float> weights ((size_t) (weightsOf (1, 16, 8, false) + weightsOf (16, 8, 1, true) + 1));
    std::mt19937 generator (20261213);
    std::normal_distribution<float> distribution (0.0f, 0.1f);
    for (auto& w : weights)
        w = distribution (generator);
    return { { "version", "0.5.4" }, { "architecture", "WaveNet" },
             { "config", { { "layers", { array (1, 16, 8, false), array (16, 8, 1, true) } }, { "head", nullptr }, { "head_scale", 0.02 } } },
             { "weights", weights }, { "sample_rate", kWholeRigModelRate }, { "metadata", { { "gear_type", "amp" } } } };
}

/** One second of a cabinet-like response at 48 kHz: exponentially decaying seeded noise. */
inline juce::AudioBuffer<float> oneSecondResponse()
{
    const int length = (int) kWholeRigModelRate;
    juce::AudioBuffer<float> response (1, length);
    std::mt19937 generator (7);
    std::normal_distribution<float> noise (0.0f, 1.0f);
    for (int i = 0; i < length; ++i)
        response.setSample (0, i, 0.3f * std::exp (-6.0f * (float) i / (float) length) * noise (generator));
    return response;
}

inline void switchOnEveryUnit (RigforgeAudioProcessor& processor)
{
    for (const char* id : { ParamIDs::compOn, ParamIDs::katanaOn, ParamIDs::bbOn, ParamIDs::klonOn, ParamIDs::aquaOn,
                            ParamIDs::chorusOn, ParamIDs::eqOn, ParamIDs::biampOn, ParamIDs::hpMode, ParamIDs::tremOn,
                            ParamIDs::reverbOn, ParamIDs::deep, ParamIDs::bright })
        processor.setParameterValue (id, 1.0f);
    processor.setParameterValue (ParamIDs::noiseGate, 0.3f);
    processor.setParameterValue (ParamIDs::bloom, 0.6f);
    processor.setParameterValue (ParamIDs::eqLow, 4.0f);
    processor.setParameterValue (ParamIDs::eqHighMid, -3.0f);
    processor.setParameterValue (ParamIDs::eqHigh, 2.0f);
}

/** A processor prepared at `deviceRate` with the whole rig loaded, or the reason it could not be. */
struct WholeRig
{
    std::unique_ptr<RigforgeAudioProcessor> processor;
    juce::String error;
};

inline WholeRig makeWholeRig (double deviceRate, int blockSize, bool tunerOn)
{
    constexpr int kLoadTimeoutMs = 120000;
    WholeRig rig { std::make_unique<RigforgeAudioProcessor> (ProcessorOptions::isolated()), {} };
    auto& processor = *rig.processor;
    switchOnEveryUnit (processor);
    processor.setParameterValue (ParamIDs::tunerOn, tunerOn ? 1.0f : 0.0f);
    processor.setParameterValue (ParamIDs::tunerMuteWhenOn, 0.0f); // the chain keeps playing
    processor.prepareToPlay (deviceRate, blockSize);

    const auto modelFile = juce::File::createTempFile (".nam");
    const auto responseFile = juce::File::createTempFile (".wav");
    modelFile.replaceWithText (standardWaveNet().dump());
    {
        const auto response = oneSecondResponse();
        std::unique_ptr<juce::OutputStream> stream (responseFile.createOutputStream());
        juce::WavAudioFormat wav;
        std::unique_ptr<juce::AudioFormatWriter> writer (
            wav.createWriterFor (stream.get(), kWholeRigModelRate, 1, 32, {}, 0));
        if (writer != nullptr)
        {
            stream.release(); // the writer owns it now
            writer->writeFromAudioSampleBuffer (response, 0, response.getNumSamples());
        }
    }

    processor.loadModelAsync (modelFile.getFullPathName(), {}, false);
    bool loaded = processor.waitForAssetLoads (kLoadTimeoutMs) && processor.getLoadOutcome (AssetKind::model) == LoadOutcome::loaded;
    if (loaded)
    {
        processor.loadIrAsync (responseFile.getFullPathName(), {}, false, true);
        loaded = processor.waitForAssetLoads (kLoadTimeoutMs)
                 && processor.getLoadOutcome (AssetKind::impulseResponse) == LoadOutcome::loaded;
    }
    modelFile.deleteFile();
    responseFile.deleteFile();
    if (! loaded)
        rig.error = "the whole rig did not load: " + processor.getStatusMessage();
    return rig;
}
} // namespace rigforge::bench
