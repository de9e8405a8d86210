#pragma once

// nam::lstm::LSTM: stacked LSTM layers stepped one sample at a time, then a linear head. Its
// states carry over between blocks and start from the values stored in the model file.

#include <memory>
#include <vector>

#include <nlohmann/json.hpp>

#include "nam/DSP.h"
#include "nam/lstm/LSTMCell.h"

namespace nam::lstm
{
class LSTM : public DSP
{
public:
    /** weights must hold at least every cell's and the head's weights; extra ones are ignored. */
    LSTM (int numLayers, int inputSize, int hiddenSize, const std::vector<float>& weights, double expectedSampleRate,
          int inChannels = 1, int outChannels = 1);

    void process (double** input, double** output, int numFrames) override;
    /** Half a second at the model's own rate, at least one sample. */
    int prewarmSamples() override;

private:
    void step (const isa::KernelTable& kernels);

    Eigen::MatrixXf headWeight;
    Eigen::VectorXf headBias;
    std::vector<LSTMCell> cells;
    Eigen::VectorXf inputVector;
    Eigen::VectorXf outputVector;
};

/** The registered "LSTM" factory. */
std::unique_ptr<DSP> create (const nlohmann::json& config, std::vector<float>& weights, double expectedSampleRate);
} // namespace nam::lstm
