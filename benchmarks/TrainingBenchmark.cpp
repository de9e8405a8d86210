// One training step of rigforge-capture's trainer: forward and backward over a batch of 16
// segments of 8192 samples, and the optimiser's step, for each size on one and two threads. Wall
// time is what counts here (the threads share the work), so the benchmark measures real time;
// benchmarks/training/compare-with-torch runs the same step in PyTorch beside it.

#include <cmath>

#include <benchmark/benchmark.h>

#include "training/GuitarPhrases.h"
#include "training/WaveNetTrainer.h"

namespace rigforge::bench
{
namespace
{
constexpr int kSeconds = 20;
constexpr double kRate = 48000.0;

void trainingStep (benchmark::State& state, training::ModelSize size)
{
    training::NoiseSource noise (1);
    std::vector<float> input ((std::size_t) (kSeconds * kRate)), target (input.size());
    for (std::size_t n = 0; n < input.size(); ++n)
    {
        input[n] = 0.3f * noise.next();
        target[n] = std::tanh (3.0f * input[n]);
    }
    training::TrainerSettings settings;
    settings.shape = training::WaveNetShape::forSize (size);
    settings.threads = (int) state.range (0);
    const auto split = (std::int64_t) (15 * kRate);
    training::WaveNetTrainer trainer (input, target, { settings.shape.receptiveField(), split }, { split, (std::int64_t) input.size() }, settings);
    trainer.step(); // the first step sizes every buffer
    for (auto _ : state)
        benchmark::DoNotOptimize (trainer.step());
    state.counters["samples"] = benchmark::Counter ((double) settings.batchSize * settings.segmentLength, benchmark::Counter::kIsIterationInvariantRate);
}
} // namespace

BENCHMARK_CAPTURE (trainingStep, standard, training::ModelSize::standard)->ArgName ("threads")->Arg (1)->Arg (2)->UseRealTime()->Unit (benchmark::kMillisecond);
BENCHMARK_CAPTURE (trainingStep, lite, training::ModelSize::lite)->ArgName ("threads")->Arg (2)->UseRealTime()->Unit (benchmark::kMillisecond);
BENCHMARK_CAPTURE (trainingStep, feather, training::ModelSize::feather)->ArgName ("threads")->Arg (2)->UseRealTime()->Unit (benchmark::kMillisecond);
BENCHMARK_CAPTURE (trainingStep, nano, training::ModelSize::nano)->ArgName ("threads")->Arg (2)->UseRealTime()->Unit (benchmark::kMillisecond);
} // namespace rigforge::bench
