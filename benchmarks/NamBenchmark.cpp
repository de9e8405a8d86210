// Real-time factors of the models players use, built here from their configurations with
// seeded random weights: the common WaveNet sizes and a small LSTM, with exact and fast tanh.

#include <random>

#include "BenchmarkSupport.h"
#include "nam/activations/ActivationRegistry.h"
#include "nam/loader/ModelLoader.h"

namespace rigforge::bench
{
namespace
{
// The same count sets both the dilation list and the weight count, so the two always agree.
constexpr int kDilationsPerArray = 10; // 1, 2, 4, ..., 512

nlohmann::json waveNetArray (int inputSize, int channels, int headSize, bool headBias, const char* activation)
{
    std::vector<int> dilations;
    // i = 0 … 9 gives dilations 1, 2, 4, … 512.
    for (int i = 0; i < kDilationsPerArray; ++i)
        dilations.push_back (1 << i);
    return { { "input_size", inputSize }, { "condition_size", 1 }, { "channels", channels }, { "head_size", headSize },
             { "kernel_size", 3 }, { "dilations", dilations }, { "activation", activation }, { "gated", false }, { "head_bias", headBias } };
}

/** The common two-array WaveNet: channels c then c / 2, head sizes c / 2 then 1. "standard" is 16. */
nlohmann::json waveNetConfig (int channels, const char* activation)
{
    // The second array's channel count and the first array's head size are both c / 2, so c = 16
    // gives arrays (1, 16, head 8) and (16, 8, head 1).
    return { { "layers", { waveNetArray (1, channels, channels / 2, false, activation), waveNetArray (channels, channels / 2, 1, true, activation) } },
             { "head", nullptr },
             { "head_scale", 0.02 } };
}

nlohmann::json lstmConfig() { return { { "num_layers", 1 }, { "input_size", 1 }, { "hidden_size", 16 } }; }

std::vector<float> randomWeights (size_t count)
{
    // The fixed seed gives every case and every run the same weights, so cases of one size time
    // identical models.
    std::mt19937 generator (1234);
    std::normal_distribution<float> distribution (0.0f, 0.15f);
    std::vector<float> weights (count);
    for (auto& w : weights)
        w = distribution (generator);
    return weights;
}

/** Loads the model from a document with seeded random weights, as the app would load a file. */
std::unique_ptr<nam::DSP> buildModel (const std::string& architecture, const nlohmann::json& config, size_t weightCount)
{
    // The model's rate is the benchmark's rate, so no rate conversion enters the timing.
    nlohmann::json document = { { "version", "0.5.4" }, { "architecture", architecture }, { "config", config },
                                { "weights", randomWeights (weightCount) }, { "sample_rate", kBenchSampleRate } };
    nam::ModelRecord record;
    return nam::loadModelFromJson (document, record);
}

size_t waveNetWeightCount (int c)
{
    const int h = c / 2;
    auto array = [] (int input, int channels, int head, bool bias)
    {
        // For c = 16 the first array has 1072 weights per layer and 16 + 10720 + 128 = 10864 in
        // all. The second array (8 channels) has 280 per layer and 128 + 2800 + 8 + 1 = 2937. With
        // the extra one the total is 13802. This count has to match waveNetArray's layout for the
        // document to load.
        const size_t perLayer = (size_t) (channels * channels * 3 + channels) + (size_t) channels + (size_t) (channels * channels + channels);
        return (size_t) (input * channels) + kDilationsPerArray * perLayer + (size_t) (channels * head) + (bias ? (size_t) head : 0);
    };
    return array (1, c, h, false) + array (c, h, 1, true) + 1;
}

void runModel (benchmark::State& state, nam::DSP& model)
{
    const int blockSize = (int) state.range (0);
    model.reset (kBenchSampleRate, blockSize);
    const auto signal = guitarLikeSignal ((int) kBenchSampleRate * 2);
    // The model works in doubles, so the float signal is widened once, outside the timed loop.
    std::vector<double> input (signal.begin(), signal.end()), output ((size_t) blockSize);
    timeBlockLoop (state, input, blockSize, kBenchSampleRate, [&] (double* block, int n) {
        double* in[] = { block };
        // output holds one block, so no call may pass more than blockSize samples.
        double* out[] = { output.data() };
        model.process (in, out, n);
        benchmark::DoNotOptimize (output.data());
    });
}

/** The fast cases name "Fasttanh", which is what "Tanh" becomes once the app has switched. */
void waveNet (benchmark::State& state, int channels, bool fast)
{
    auto model = buildModel ("WaveNet", waveNetConfig (channels, fast ? "Fasttanh" : "Tanh"), waveNetWeightCount (channels));
    runModel (state, *model);
}

void lstm (benchmark::State& state, bool fast)
{
    // Enabling fast tanh switches it for the whole process, and nothing here switches it back. An
    // exact case that finds it already on is skipped rather than timed with the wrong tanh.
    if (fast)
        nam::enableFastTanh();
    else if (nam::activations::usingFastTanh())
    {
        state.SkipWithError ("the exact LSTM cases must run before the fast ones switch tanh process-wide");
        return;
    }
    // 64 · 17 + 64 + 16 + 16 + 16 + 1 = 1201 weights for lstmConfig's hidden size 16 and input
    // size 1. Change both together.
    const size_t weights = 64 * 17 + 64 + 16 + 16 + 16 + 1;
    auto model = buildModel ("LSTM", lstmConfig(), weights);
    runModel (state, *model);
}

void applyBlockSizes (benchmark::internal::Benchmark* benchmark)
{
    for (const int blockSize : { 32, 64, 128, 512, 2048 })
        benchmark->Arg (blockSize);
    benchmark->Unit (benchmark::kMicrosecond);
}
} // namespace

BENCHMARK_CAPTURE (waveNet, standard_exact, 16, false)->Apply (applyBlockSizes);
BENCHMARK_CAPTURE (waveNet, standard_fast, 16, true)->Apply (applyBlockSizes);
BENCHMARK_CAPTURE (waveNet, lite_exact, 12, false)->Apply (applyBlockSizes);
BENCHMARK_CAPTURE (waveNet, lite_fast, 12, true)->Apply (applyBlockSizes);
BENCHMARK_CAPTURE (waveNet, feather_exact, 8, false)->Apply (applyBlockSizes);
BENCHMARK_CAPTURE (waveNet, feather_fast, 8, true)->Apply (applyBlockSizes);
BENCHMARK_CAPTURE (waveNet, nano_exact, 4, false)->Apply (applyBlockSizes);
BENCHMARK_CAPTURE (waveNet, nano_fast, 4, true)->Apply (applyBlockSizes);
// The exact LSTM case must stay registered before the fast one, because registration order is run
// order. The WaveNet cases name their activation and are registered first, so they are unaffected.
BENCHMARK_CAPTURE (lstm, hidden16_exact, false)->Apply (applyBlockSizes);
BENCHMARK_CAPTURE (lstm, hidden16_fast, true)->Apply (applyBlockSizes);
} // namespace rigforge::bench
