// One auto-level measurement at 48 kHz: the 2.84 s test phrase rendered through a model in host
// blocks, as the model load thread runs it before a model plays. With the bundled default model
// when it is present, and with an LSTM of a common size built here.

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
constexpr int kLstmHiddenSize = 24;

std::unique_ptr<nam::DSP> makeLstm()
{
    const int h = kLstmHiddenSize;
    const int weightCount = 4 * h * (1 + h) + 4 * h + 2 * h + h + 1;
    std::vector<float> weights ((size_t) weightCount);
    for (size_t i = 0; i < weights.size(); ++i)
        weights[i] = 0.05f * (float) ((int) (i % 11) - 5) / 5.0f;
    const nlohmann::json document = { { "version", "0.5.4" },
                                      { "architecture", "LSTM" },
                                      { "config", { { "num_layers", 1 }, { "input_size", 1 }, { "hidden_size", h } } },
                                      { "weights", weights },
                                      { "sample_rate", 48000 } };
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

void BM_AutoLevelMeasurementLstm1x24 (benchmark::State& state)
{
    auto model = makeLstm();
    runMeasurements (state, *model);
}
} // namespace

BENCHMARK (BM_AutoLevelMeasurementDefaultModel)->Arg (64)->Arg (512)->Unit (benchmark::kMillisecond);
BENCHMARK (BM_AutoLevelMeasurementLstm1x24)->Arg (64)->Arg (512)->Unit (benchmark::kMillisecond);
} // namespace rigforge::bench
