// One auto-level measurement at 48 kHz: the 2.84 s test phrase rendered through a model in host
// blocks, as the model load thread runs it before a model plays. With the bundled default model
// when it is present, and with a lite WaveNet built here.

#include <nlohmann/json.hpp>

#include "BenchmarkSupport.h"
#include "content/AutoLevelTestPhrase.h"
#include "content/DefaultModel.h"
#include "content/ModelAutoLevel.h"
#include "nam/loader/ModelLoader.h"

namespace rigforge::bench
{
namespace
{
constexpr int kLiteChannels = 12;
constexpr int kDilationsPerArray = 10; // 1, 2, 4, ..., 512
constexpr int kKernelSize = 3;

/** One layer array of the common WaveNet shape. */
nlohmann::json layerArray (int inputSize, int channels, int headSize, bool headBias)
{
    std::vector<int> dilations;
    for (int i = 0; i < kDilationsPerArray; ++i)
        dilations.push_back (1 << i);
    return { { "input_size", inputSize }, { "condition_size", 1 }, { "channels", channels }, { "head_size", headSize },
             { "kernel_size", kKernelSize }, { "dilations", dilations }, { "activation", "Fasttanh" }, { "gated", false },
             { "head_bias", headBias } };
}

size_t layerArrayWeights (int input, int channels, int head, bool bias)
{
    const auto perLayer = (size_t) (channels * channels * kKernelSize + channels) + (size_t) channels + (size_t) (channels * channels + channels);
    return (size_t) (input * channels) + kDilationsPerArray * perLayer + (size_t) (channels * head) + (bias ? (size_t) head : 0);
}

/** The "lite" WaveNet players load most after the standard one: 12 then 6 channels. */
std::unique_ptr<nam::DSP> makeLiteWaveNet()
{
    const int c = kLiteChannels, h = kLiteChannels / 2;
    const auto weightCount = layerArrayWeights (1, c, h, false) + layerArrayWeights (c, h, 1, true) + 1;
    std::vector<float> weights (weightCount);
    for (size_t i = 0; i < weights.size(); ++i)
        weights[i] = 0.15f * (float) ((int) (i % 11) - 5) / 5.0f;
    const nlohmann::json config = { { "layers", { layerArray (1, c, h, false), layerArray (c, h, 1, true) } },
                                    { "head", nullptr },
                                    { "head_scale", 0.02 } };
    const nlohmann::json document = { { "version", "0.5.4" }, { "architecture", "WaveNet" }, { "config", config },
                                      { "weights", weights }, { "sample_rate", 48000 } };
    nam::ModelRecord record;
    return nam::loadModelFromJson (document, record);
}

void runMeasurements (benchmark::State& state, nam::DSP& model)
{
    const int blockSize = (int) state.range (0);
    for (auto _ : state)
        benchmark::DoNotOptimize (measureModelLevel (kBenchSampleRate, model, {}, {}, blockSize, nullptr, 0.0f));
    reportRealTimeFactor (state, (double) state.iterations() * autolevel::testPhraseLength (kBenchSampleRate));
}

void BM_AutoLevelMeasurementDefaultModel (benchmark::State& state)
{
    const auto file = getDefaultModelFile();
    if (! file.existsAsFile())
    {
        state.SkipWithError ("the default model is not in the resources");
        return;
    }
    nam::ModelRecord record;
    auto model = nam::loadModel (file.getFullPathName().toStdString(), record);
    runMeasurements (state, *model);
}

void BM_AutoLevelMeasurementLiteWaveNet (benchmark::State& state)
{
    auto model = makeLiteWaveNet();
    runMeasurements (state, *model);
}
} // namespace

BENCHMARK (BM_AutoLevelMeasurementDefaultModel)->Arg (64)->Arg (512)->Unit (benchmark::kMillisecond);
BENCHMARK (BM_AutoLevelMeasurementLiteWaveNet)->Arg (64)->Arg (512)->Unit (benchmark::kMillisecond);
} // namespace rigforge::bench
