/*
 * Runs one block: the dilated convolution writes its own output, the block copies the first n
 * columns into its output matrix, then applies the folded normalisation, when present, and the
 * activation in place there. Call setWeights after construction and setMaxBufferSize before
 * process, since setMaxBufferSize sizes both the convolution and this output.
 */
#include "nam/convnet/ConvNetBlock.h"

#include <cmath>

namespace nam::convnet
{
namespace
{
constexpr int kKernelSize = 2;
} // namespace

ConvNetBlock::ConvNetBlock (int inChannels, int channels, int dilation, bool withBatchnorm,
                            std::shared_ptr<activations::Activation> blockActivation, int groups)
    : batchnorm (withBatchnorm), activation (std::move (blockActivation))
{
    // The convolution gets a bias only without batch normalisation; with it, the folded offset
    // plays that role.
    conv.setSize (inChannels, channels, kKernelSize, ! batchnorm, dilation, groups);
    activation->checkChannelCount (channels);
}

long long ConvNetBlock::weightCount (int inChannels, int channels, bool withBatchnorm, int groups)
{
    // Example: 1 input channel, 8 channels, batchnorm: the bias-free convolution takes 1·8·2 = 16
    // values and the normalisation 4·8 + 1 = 33, 49 in all; without batchnorm it is 16 + 8 bias =
    // 24.
    const long long normalisation = withBatchnorm ? 4LL * channels + 1 : 0;
    return Conv1D::weightCount (inChannels, channels, kKernelSize, ! withBatchnorm, groups) + normalisation;
}

void ConvNetBlock::setWeights (WeightReader& weights)
{
    conv.setWeights (weights);
    if (! batchnorm)
        return;

    const int channels = conv.outChannels();
    weights.require (4 * (size_t) channels + 1);
    Eigen::VectorXf mean (channels), variance (channels), weight (channels), bias (channels);
    for (auto* vector : { &mean, &variance, &weight, &bias })
        for (int i = 0; i < channels; ++i)
            (*vector) (i) = weights.next();
    const float epsilon = weights.next();

    scale.resize (channels);
    offset.resize (channels);
    for (int i = 0; i < channels; ++i)
    {
        // scale·x + offset equals weight·(x − mean)/√(variance + epsilon) + bias; e.g. weight 2,
        // variance 3, epsilon 1, mean 0.5, bias 1 give scale 1 and offset 0.5.
        scale (i) = weight (i) / std::sqrt (variance (i) + epsilon);
        offset (i) = bias (i) - scale (i) * mean (i);
    }
}

void ConvNetBlock::setMaxBufferSize (int size)
{
    conv.setMaxBufferSize (size);
    output = Eigen::MatrixXf::Zero (conv.outChannels(), size);
}

void ConvNetBlock::process (const Eigen::Ref<const Eigen::MatrixXf>& input, int n)
{
    conv.process (input, n);
    auto out = output.leftCols (n);
    out = conv.getOutput().leftCols (n);
    if (batchnorm)
    {
        out.array().colwise() *= scale.array();
        out.colwise() += offset;
    }
    activation->apply (out);
}
} // namespace nam::convnet
