/*
 * Runs one layer array over a block. The input is rechanneled to the residual width and then
 * passed through each layer in turn, with each layer reading the previous layer's output. Every
 * layer's head output is summed into a shared accumulator, which the head rechannel maps out. The
 * accumulator is seeded from the previous array's head output, so the arrays chain their heads.
 * setMaxBufferSize must come before process, and setWeights reads weights in the order weightCount
 * counts them.
 */
#include "nam/wavenet/LayerArray.h"

#include "nam/isa/InstructionSet.h"

namespace nam::wavenet
{
LayerArray::LayerArray (const LayerArrayParams& p)
    : rechannel (p.input_size, p.channels, false),
      headRechannel (p.headInputSize(), p.head_size, p.head_bias),
      headInputSize (p.headInputSize())
{
    layers.reserve (p.dilations.size());
    for (size_t i = 0; i < p.dilations.size(); ++i)
        layers.emplace_back (p, (int) i);
}

long long LayerArray::weightCount (const LayerArrayParams& p)
{
    // Counted in setWeights' order: the rechannel without bias, then each layer, then the head
    // rechannel with its optional bias.
    long long total = Conv1x1::weightCount (p.input_size, p.channels, false, 1);
    for (size_t i = 0; i < p.dilations.size(); ++i)
        total += WaveNetLayer::weightCount (p, (int) i);
    return total + Conv1x1::weightCount (p.headInputSize(), p.head_size, p.head_bias, 1);
}

void LayerArray::setWeights (WeightReader& weights)
{
    rechannel.setWeights (weights);
    for (auto& layer : layers)
        layer.setWeights (weights);
    headRechannel.setWeights (weights);
}

void LayerArray::setMaxBufferSize (int size)
{
    rechannel.setMaxBufferSize (size);
    for (auto& layer : layers)
        layer.setMaxBufferSize (size);
    headAccumulator = Eigen::MatrixXf::Zero (headInputSize, size);
    headRechannel.setMaxBufferSize (size);
}

void LayerArray::addToHead (const Eigen::Ref<const Eigen::MatrixXf>& contribution, int n)
{
    // The flat path needs the contribution's columns to be packed with no gap and its row count to
    // equal the accumulator's, so that the first n columns of each form one run of rows × n
    // floats.
    if (contribution.outerStride() == contribution.rows() && headAccumulator.rows() == contribution.rows())
    {
        // Both are whole leading columns: one flat sum, at the widest vectors the CPU has.
        isa::kernels().addInPlace (headAccumulator.data(), contribution.data(), (long) (contribution.rows() * n));
        return;
    }
    headAccumulator.leftCols (n) += contribution.leftCols (n);
}

long long LayerArray::receptiveFieldFrames() const
{
    long long frames = 0;
    for (const auto& layer : layers)
        frames += layer.receptiveFieldFrames();
    return frames;
}

void LayerArray::process (const Eigen::Ref<const Eigen::MatrixXf>& input, const Eigen::Ref<const Eigen::MatrixXf>& condition,
                          const Eigen::MatrixXf* headStart, int n)
{
    // Seeding copies the earlier array's head rows; the first array starts from zeros.
    auto head = headAccumulator.leftCols (n);
    if (headStart != nullptr)
        head = headStart->leftCols (n);
    else
        head.setZero();

    rechannel.process (input, n);
    const Eigen::MatrixXf* layerInput = &rechannel.getOutput();
    for (auto& layer : layers)
    {
        layer.process (*layerInput, condition, n);
        addToHead (layer.headOutput(), n);
        layerInput = &layer.layerOutput();
    }
    headRechannel.process (headAccumulator, n);
}
} // namespace nam::wavenet
