#pragma once

// nam::convnet::ConvNet: a chain of kernel-2 dilated convolution blocks and a linear head.

#include <memory>
#include <vector>

#include <nlohmann/json.hpp>

#include "nam/BlockSplitter.h"
#include "nam/Buffer.h"
#include "nam/activations/ActivationConfig.h"
#include "nam/convnet/ConvNetBlock.h"

namespace nam::convnet
{
struct ConvNetConfig
{
    int channels = 1;
    std::vector<int> dilations;
    bool batchnorm = false;
    activations::ActivationConfig activation;
    int groups = 1;
    int inChannels = 1;
    int outChannels = 1;
};

class ConvNet : public Buffer
{
public:
    /** Throws when the weights do not match the configuration exactly. */
    ConvNet (const ConvNetConfig& config, const std::vector<float>& weights, double expectedSampleRate);

    void process (double** input, double** output, int numFrames) override;
    /** 1 + the sum of the dilations. */
    int prewarmSamples() override { return prewarmCount; }
    void setMaxBufferSize (int size) override;

private:
    void processPiece (double** input, double** output, int numFrames);

    Eigen::MatrixXf inputBlock;
    std::vector<ConvNetBlock> blocks;
    Eigen::MatrixXf headWeight;
    Eigen::VectorXf headBias;
    Eigen::MatrixXf headOutput;
    int prewarmCount = 1;
    BlockSplitter splitter;
};

/** Reads the "ConvNet" config object. */
ConvNetConfig parseConfig (const nlohmann::json& config);

/** The registered "ConvNet" factory. */
std::unique_ptr<DSP> create (const nlohmann::json& config, std::vector<float>& weights, double expectedSampleRate);
} // namespace nam::convnet
