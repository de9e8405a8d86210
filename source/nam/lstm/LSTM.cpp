/*
 * Runs a stack of LSTM cells one sample at a time and maps the last cell's hidden state through a
 * linear head to each output channel. The factory reads and bounds the config sizes; the
 * constructor then checks the weight count and reads each cell's weights before the head's.
 * Process copies each frame's input channels in, steps the stack and copies the outputs back out.
 */
#include "nam/lstm/LSTM.h"

#include <algorithm>
#include <limits>
#include <stdexcept>
#include <string>

#include "nam/activations/ActivationRegistry.h"
#include "nam/isa/InstructionSet.h"
#include "nam/loader/ConfigReading.h"

namespace nam::lstm
{
namespace
{
// The prewarm length is half a second of samples at the expected rate.
constexpr double kPrewarmSeconds = 0.5;
// Far beyond any real model; it keeps a corrupt size from asking for gigabytes.
constexpr int kMaxSize = 1 << 16;
// Channel counts below 1 are the base class's to report.
constexpr int kNoMinimum = std::numeric_limits<int>::min();
// A corrupt "sample_rate" must not turn prewarming into minutes of work.
constexpr double kMaxPrewarmSamples = 1 << 21;

// Counts each cell's weights (the first cell sized by the input, the rest by the hidden size) plus
// the head's matrix and bias. For 1 layer with input 1, hidden 8 and 1 output, that is 336 + 8 + 1
// = 345.
long long requiredWeights (int numLayers, int inputSize, int hiddenSize, int outChannels)
{
    long long total = 0;
    for (int layer = 0; layer < numLayers; ++layer)
        total += LSTMCell::weightCount (layer == 0 ? inputSize : hiddenSize, hiddenSize);
    return total + (long long) outChannels * hiddenSize + outChannels;
}
} // namespace

LSTM::LSTM (int numLayers, int inputSize, int hiddenSize, const std::vector<float>& weights, double expectedSampleRate,
            int inChannelCount, int outChannelCount)
    : DSP (inChannelCount, outChannelCount, expectedSampleRate)
{
    // Only the first inChannels entries of the input vector are filled per frame, so the input
    // cannot be narrower than the channel count.
    if (inputSize < inChannelCount)
        throw std::runtime_error ("LSTM input_size (" + std::to_string (inputSize) + ") is smaller than in_channels ("
                                  + std::to_string (inChannelCount) + ")");

    // Checked up front so a short list fails with both counts named. Surplus weights are left
    // unread.
    const auto needed = requiredWeights (numLayers, inputSize, hiddenSize, outChannelCount);
    if ((long long) weights.size() < needed)
        throw std::runtime_error ("LSTM needs " + std::to_string (needed) + " weights, but the model file provides "
                                  + std::to_string (weights.size()));

    WeightReader reader (weights, "LSTM weights ran out");
    cells.reserve ((size_t) numLayers);
    for (int layer = 0; layer < numLayers; ++layer)
    {
        cells.emplace_back (layer == 0 ? inputSize : hiddenSize, hiddenSize);
        cells.back().setWeights (reader);
    }

    // Head weights are read row by row, then the bias, after all cell weights.
    headWeight = Eigen::MatrixXf::Zero (outChannelCount, hiddenSize);
    headBias = Eigen::VectorXf::Zero (outChannelCount);
    for (int row = 0; row < outChannelCount; ++row)
        for (int column = 0; column < hiddenSize; ++column)
            headWeight (row, column) = reader.next();
    for (int row = 0; row < outChannelCount; ++row)
        headBias (row) = reader.next();

    // Entries past inChannels stay zero throughout, since process never writes them.
    inputVector = Eigen::VectorXf::Zero (inputSize);
    outputVector = Eigen::VectorXf::Zero (outChannelCount);
}

int LSTM::prewarmSamples()
{
    // At 48000 Hz this gives 24000. An unknown rate of -1 clamps to 0 and then becomes 1; the cap
    // is 2^21 samples.
    const double samples = std::clamp (expectedSampleRate() * kPrewarmSeconds, 0.0, kMaxPrewarmSamples);
    return std::max (1, (int) samples);
}

void LSTM::step (const isa::KernelTable& kernels)
{
    // With zero layers the model copies as many channels as input and output share, and any
    // remaining outputs stay zero.
    if (cells.empty())
    {
        const int copied = std::min (inChannels(), outChannels());
        outputVector.setZero();
        outputVector.head (copied) = inputVector.head (copied);
        return;
    }

    // Looked up once per sample and shared by every cell, so all layers use the same tanh and
    // sigmoid.
    const bool fast = activations::usingFastTanh();
    cells.front().process (inputVector, fast, kernels);
    for (size_t layer = 1; layer < cells.size(); ++layer)
        cells[layer].process (cells[layer - 1].hiddenState(), fast, kernels);

    outputVector.noalias() = headWeight * cells.back().hiddenState();
    outputVector += headBias;
}

void LSTM::process (double** input, double** output, int numFrames)
{
    // The kernel table is fetched once per block instead of once per frame.
    const auto& kernels = isa::kernels(); // the level's kernels, looked up once per block
    for (int frame = 0; frame < numFrames; ++frame)
    {
        for (int channel = 0; channel < inChannels(); ++channel)
            inputVector (channel) = (float) input[channel][frame];
        step (kernels);
        for (int channel = 0; channel < outChannels(); ++channel)
            output[channel][frame] = (double) outputVector (channel);
    }
}

std::unique_ptr<DSP> create (const nlohmann::json& config, std::vector<float>& weights, double expectedSampleRate)
{
    const std::string owner = "LSTM";
    // Zero layers is allowed and gives the pass-through in step. The sizes are capped at kMaxSize
    // before anything is allocated.
    const int numLayers = config::checkedRange (config::requiredInt (config, "num_layers", owner), "num_layers", owner, 0, kMaxSize);
    const int inputSize = config::checkedRange (config::requiredInt (config, "input_size", owner), "input_size", owner, 1, kMaxSize);
    const int hiddenSize = config::checkedRange (config::requiredInt (config, "hidden_size", owner), "hidden_size", owner, 1, kMaxSize);
    const int inChannels = config::checkedRange (config::intOr (config, "in_channels", 1), "in_channels", owner, kNoMinimum, kMaxSize);
    const int outChannels = config::checkedRange (config::intOr (config, "out_channels", 1), "out_channels", owner, kNoMinimum, kMaxSize);
    return std::make_unique<LSTM> (numLayers, inputSize, hiddenSize, weights, expectedSampleRate, inChannels, outChannels);
}
} // namespace nam::lstm
