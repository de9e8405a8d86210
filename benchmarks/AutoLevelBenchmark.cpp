// One auto-level measurement at 48 kHz: the 2.84 s test phrase rendered through a model in host
// blocks, as the model load thread runs it before a model plays, with the bundled default model;
// and the whole levelling of a first load (model alone and with the synthetic cabinet).

#include "BenchmarkSupport.h"
#include "content/autolevel/AutoLevelTestPhrase.h"
#include "content/assets/DefaultModel.h"
#include "content/autolevel/ModelAutoLevel.h"
#include "content/autolevel/SyntheticCabLevelling.h"
#include "nam/loader/ModelLoader.h"

namespace rigforge::bench
{
namespace
{
std::unique_ptr<nam::DSP> loadDefaultModel (benchmark::State& state)
{
    const auto file = getDefaultModelFile();
    if (! file.existsAsFile())
    {
        state.SkipWithError ("the default model is not in the resources");
        return {};
    }
    nam::ModelRecord record;
    return nam::loadModel (file.getFullPathName().toStdString(), record);
}

/** One measurement of the model alone. */
void BM_AutoLevelMeasurementDefaultModel (benchmark::State& state)
{
    auto model = loadDefaultModel (state);
    if (model == nullptr)
        return;
    const int blockSize = (int) state.range (0);
    for (auto _ : state)
        benchmark::DoNotOptimize (measureModelLevel (kBenchSampleRate, *model, {}, {}, blockSize, nullptr, 0.0f));
    reportRealTimeFactor (state, (double) state.iterations() * autolevel::testPhraseLength (kBenchSampleRate));
}

/** The whole levelling of a first load: the model alone, then with the synthetic cabinet. */
void BM_AutoLevelDefaultModelWithSyntheticCab (benchmark::State& state)
{
    auto model = loadDefaultModel (state);
    if (model == nullptr)
        return;
    const int blockSize = (int) state.range (0);
    const auto path = getDefaultModelFile().getFullPathName();
    const auto cabSamples = autolevel::syntheticCabSamplesForLevelling ((int) kBenchSampleRate);
    for (auto _ : state)
        benchmark::DoNotOptimize (computeAutoLevel (kBenchSampleRate, *model, path, {}, {}, blockSize, &cabSamples, 0.0f));
    reportRealTimeFactor (state, (double) state.iterations() * 2.0 * autolevel::testPhraseLength (kBenchSampleRate));
}
} // namespace

BENCHMARK (BM_AutoLevelMeasurementDefaultModel)->Arg (64)->Arg (512)->Unit (benchmark::kMillisecond);
BENCHMARK (BM_AutoLevelDefaultModelWithSyntheticCab)->Arg (64)->Arg (512)->Unit (benchmark::kMillisecond);
} // namespace rigforge::bench
