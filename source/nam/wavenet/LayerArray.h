#pragma once

// A WaveNet layer array: a rechannel into the residual width, a stack of layers whose head
// contributions are summed, and a head rechannel out of the sum.

#include <vector>

#include <Eigen/Dense>

#include "nam/layers/Conv1x1.h"
#include "nam/wavenet/LayerArrayParams.h"
#include "nam/wavenet/WaveNetLayer.h"

namespace nam::wavenet
{
class LayerArray
{
public:
    explicit LayerArray (const LayerArrayParams& params);

    /** Rechannel, each layer, then the head rechannel (with its bias when there is one). */
    void setWeights (WeightReader& weights);
    static long long weightCount (const LayerArrayParams& params);
    void setMaxBufferSize (int size);

    /** Runs the array; headStart is the previous array's head output, or null for the first array. */
    void process (const Eigen::Ref<const Eigen::MatrixXf>& input, const Eigen::Ref<const Eigen::MatrixXf>& condition,
                  const Eigen::MatrixXf* headStart, int n);

    /** The last layer's output, the next array's input. */
    const Eigen::MatrixXf& layerOutput() const noexcept { return layers.back().layerOutput(); }
    const Eigen::MatrixXf& headOutput() const noexcept { return headRechannel.getOutput(); }
    /** Frames of the past that the array's convolutions read. */
    long long receptiveFieldFrames() const;

private:
    void addToHead (const Eigen::Ref<const Eigen::MatrixXf>& contribution, int n);

    Conv1x1 rechannel;
    std::vector<WaveNetLayer> layers;
    Eigen::MatrixXf headAccumulator;
    Conv1x1 headRechannel;
    int headInputSize;
};
} // namespace nam::wavenet
