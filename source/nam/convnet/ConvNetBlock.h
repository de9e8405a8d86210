#pragma once

// One ConvNet block: a kernel-2 dilated convolution, an optional batch normalisation folded into a
// per-channel scale and offset, and the activation.

#include <memory>

#include <Eigen/Dense>

#include "nam/activations/Activation.h"
#include "nam/layers/Conv1D.h"

namespace nam::convnet
{
class ConvNetBlock
{
public:
    ConvNetBlock (int inChannels, int channels, int dilation, bool batchnorm, std::shared_ptr<activations::Activation> activation,
                  int groups);

    /** Convolution weights, then its bias or the normalisation's mean, variance, weight, bias and epsilon. */
    void setWeights (WeightReader& weights);
    static long long weightCount (int inChannels, int channels, bool batchnorm, int groups);

    void setMaxBufferSize (int size);
    void process (const Eigen::Ref<const Eigen::MatrixXf>& input, int n);
    const Eigen::MatrixXf& getOutput() const noexcept { return output; }

private:
    Conv1D conv;
    Eigen::VectorXf scale, offset;
    bool batchnorm;
    std::shared_ptr<activations::Activation> activation;
    Eigen::MatrixXf output;
};
} // namespace nam::convnet
