#pragma once

// Trains a WaveNet on a signal and what the gear made of it: batches of random segments from the
// training stretch, the pre-emphasised error-to-signal ratio, Adam, and the plain ratio on the
// held-out validation stretch. The segments of a batch are shared among threads, each with its own
// copy of the network and its own gradient, summed before the step.

#include <cstdint>
#include <memory>
#include <random>
#include <vector>

#include "training/Adam.h"
#include "training/WaveNetGradient.h"

namespace rigforge::training
{
/** Output samples [start, end): what the model should give for the input up to each of them. */
struct SampleRange
{
    std::int64_t start = 0, end = 0;

    std::int64_t length() const noexcept { return end - start; }
};

struct TrainerSettings
{
    WaveNetShape shape = WaveNetShape::forSize (ModelSize::standard);
    int segmentLength = 8192; // outputs per segment
    int batchSize = 16;
    double learningRate = 0.004;
    double preEmphasis = 0.0;
    int threads = 1; // at most batchSize are used
    std::uint64_t seed = 1;
};

class WaveNetTrainer
{
public:
    /** `input` and `target` line up sample for sample. Both ranges must leave a receptive field
        of input before their start; the training range must hold a segment. Throws
        std::invalid_argument otherwise. */
    WaveNetTrainer (std::vector<float> input, std::vector<float> target, SampleRange training, SampleRange validation,
                    TrainerSettings settings);
    ~WaveNetTrainer();

    /** One batch: forward, backward, an optimiser step. Returns the batch's loss before the step. */
    double step();
    /** The plain error-to-signal ratio over the validation range with the current weights. */
    double validationEsr();
    /** The model's output over the validation range. */
    std::vector<float> validationPrediction();

    /** Batches that together cover the training range about once. */
    long long stepsPerEpoch() const noexcept;

    const std::vector<float>& weights() const noexcept { return current; }
    void setWeights (std::vector<float> weights);
    Adam& optimiser() noexcept { return adam; }
    const WaveNetShape& shape() const noexcept { return settings.shape; }

private:
    struct Worker;
    void predict (SampleRange range, std::vector<float>& prediction);

    std::vector<float> input, target;
    SampleRange training, validation;
    TrainerSettings settings;
    int receptive;
    std::vector<float> current, gradient;
    Adam adam;
    std::mt19937_64 random;
    std::vector<std::unique_ptr<Worker>> workers;
};

/** The network's outputs for the input samples of `range` (each needing the receptive field
    before it), written to `out`, in pieces of at most 32768 outputs. */
void forwardRange (WaveNetGradient<float>& net, const std::vector<float>& input, SampleRange range, float* out);

/** Weights to start from: uniform within ±1/√(inputs) of each product, as is usual for
    convolutions; the head scale starts at 0.02. The same seed gives the same weights. */
std::vector<float> initialWeights (const WaveNetShape& shape, std::uint64_t seed);
} // namespace rigforge::training
