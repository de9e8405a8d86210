// Real-time factors of the amplifier and cabinet stages as the rig plays them: the cost of the
// rate converters around a model trained at 48 kHz on a 44.1 kHz device, and the whole processor
// with a lite WaveNet and the built-in cabinet, at the model's rate and converted.

#include <random>

#include "ProcessorBenchmark.h"
#include "engine/ModelStage.h"
#include "engine/RigforgeAudioProcessor.h"
#include "nam/loader/ModelLoader.h"

namespace rigforge::bench
{
namespace
{
constexpr double kDeviceRate = 44100.0;
constexpr double kModelRate = 48000.0;
constexpr int kLoadTimeoutMs = 60000;

/** y = x: the model costs nothing, so the stage's own work (and the converters) is what is timed. */
nlohmann::json identityModel (double sampleRate)
{
    return { { "version", "0.5.4" }, { "architecture", "ConvNet" },
             { "config", { { "channels", 1 }, { "dilations", { 1 } }, { "batchnorm", false }, { "activation", "Hardtanh" } } },
             { "weights", { 0.0f, 1.0f, 0.0f, 1.0f, 0.0f } }, { "sample_rate", sampleRate } };
}

/** The "lite" WaveNet (channels 12 then 6, ten dilations each) with seeded random weights. */
nlohmann::json liteWaveNet()
{
    auto array = [] (int input, int channels, int head, bool bias) {
        return nlohmann::json { { "input_size", input }, { "condition_size", 1 }, { "channels", channels }, { "head_size", head },
                                { "kernel_size", 3 }, { "dilations", { 1, 2, 4, 8, 16, 32, 64, 128, 256, 512 } },
                                { "activation", "Tanh" }, { "gated", false }, { "head_bias", bias } };
    };
    auto weightsOf = [] (int input, int channels, int head, bool bias) {
        const int perLayer = channels * channels * 3 + channels + channels + channels * channels + channels;
        return input * channels + 10 * perLayer + channels * head + (bias ? head : 0);
    };
    std::vector<float> weights ((size_t) (weightsOf (1, 12, 6, false) + weightsOf (12, 6, 1, true) + 1));
    std::mt19937 generator (1234);
    std::normal_distribution<float> distribution (0.0f, 0.15f);
    for (auto& w : weights)
        w = distribution (generator);
    return { { "version", "0.5.4" }, { "architecture", "WaveNet" },
             { "config", { { "layers", { array (1, 12, 6, false), array (12, 6, 1, true) } }, { "head", nullptr }, { "head_scale", 0.02 } } },
             { "weights", weights }, { "sample_rate", kModelRate }, { "metadata", { { "gear_type", "amp" } } } };
}

void modelStage (benchmark::State& state, double modelRate)
{
    const int blockSize = (int) state.range (0);
    RigState rig;
    nam::ModelRecord record;
    rig.assets.ampModel = std::shared_ptr<nam::DSP> (nam::loadModelFromJson (identityModel (modelRate), record));
    ChainParameters params;
    ChainBuffers buffers;
    buffers.allocate (std::max (4096, blockSize));
    ModelStage stage;
    stage.prepare (kDeviceRate, blockSize, rig, params);

    const auto signal = guitarLikeSignal ((int) kDeviceRate * 2, kDeviceRate);
    timeBlockLoop (state, signal, blockSize, kDeviceRate, [&] (const float* input, int n) {
        std::copy (input, input + n, buffers.mono.begin());
        const BlockContext context { n, kDeviceRate, (int) kDeviceRate, params };
        stage.beginBlock (rig);
        stage.processAmp (buffers, context);
        stage.processCabinet (buffers, context, rig);
        stage.endBlock();
        benchmark::DoNotOptimize (buffers.mono.data());
    });
}

void processorWithLiteWaveNet (benchmark::State& state, double deviceRate)
{
    const int blockSize = (int) state.range (0);
    const auto modelFile = juce::File::createTempFile (".nam");
    modelFile.replaceWithText (liteWaveNet().dump());

    RigforgeAudioProcessor processor (ProcessorOptions::isolated());
    processor.prepareToPlay (deviceRate, blockSize);
    processor.loadModelAsync (modelFile.getFullPathName(), {}, false); // an amp: the built-in cabinet comes with it
    const bool loaded = processor.waitForAssetLoads (kLoadTimeoutMs);
    modelFile.deleteFile();
    if (! loaded || processor.getLoadOutcome (AssetKind::model) != LoadOutcome::loaded)
    {
        state.SkipWithError (processor.getStatusMessage().toRawUTF8());
        return;
    }

    runProcessorBlocks (state, processor, blockSize, deviceRate);
}

void applyBlockSizes (benchmark::internal::Benchmark* benchmark)
{
    for (const int blockSize : { 32, 128, 512 })
        benchmark->Arg (blockSize);
    benchmark->Unit (benchmark::kMicrosecond);
}
} // namespace

BENCHMARK_CAPTURE (modelStage, identity_at_device_rate, kDeviceRate)->Apply (applyBlockSizes);
BENCHMARK_CAPTURE (modelStage, identity_48k_converted, kModelRate)->Apply (applyBlockSizes);
BENCHMARK_CAPTURE (processorWithLiteWaveNet, device_48k, kModelRate)->Apply (applyBlockSizes);
BENCHMARK_CAPTURE (processorWithLiteWaveNet, device_44k1_converted, kDeviceRate)->Apply (applyBlockSizes);
} // namespace rigforge::bench
