#pragma once

// Conv1D: a dilated convolution over time, optionally grouped, that keeps the input history it
// needs between blocks in one linear buffer (rewound now and then, never wrapped per sample).

#include <cstdint>
#include <vector>

#include <Eigen/Dense>

#include "nam/layers/SmallProduct.h"
#include "nam/layers/WeightReader.h"

namespace nam
{
class Conv1D
{
public:
    /** Throws when either channel count is not divisible by numGroups. */
    void setSize (int inChannels, int outChannels, int kernelSize, bool bias, int dilation, int numGroups = 1);

    /** For each group, output row, input column and tap (tap fastest); then the bias, if any. */
    void setWeights (WeightReader& weights);

    /** Sizes the history and output for blocks of up to size frames and forgets the past. */
    void setMaxBufferSize (int size);

    /** output[t] = sum over k of weight[k] · x[t - dilation · (kernelSize - 1 - k)] + bias, n ≤ maxBufferSize. */
    void process (const Eigen::Ref<const Eigen::MatrixXf>& input, int n);

    /** The same, with one more product of the same rows summed into the output in the same pass.
        Only when canFuse() is true. */
    void processFused (const Eigen::Ref<const Eigen::MatrixXf>& input, const ProductTerm& extra, int n);
    bool canFuse() const noexcept { return vectorKernel; }

    const Eigen::MatrixXf& getOutput() const noexcept { return output; }
    Eigen::MatrixXf& getOutput() noexcept { return output; }

    int inChannels() const noexcept { return inputs; }
    int outChannels() const noexcept { return outputs; }
    int kernelSize() const noexcept { return (int) weight.size(); }
    int dilation() const noexcept { return dilationFrames; }
    int64_t lookback() const noexcept { return lookbackFrames; }

    static long long weightCount (int inChannels, int outChannels, int kernelSize, bool bias, int numGroups);

private:
    void rewindHistory();
    void writeInput (const Eigen::Ref<const Eigen::MatrixXf>& input, int n);
    void pack();
    void processWithVectorKernel (int n, const ProductTerm* extra);
    void accumulateTap (const Eigen::MatrixXf& tapWeight, int64_t start, int n);

    std::vector<Eigen::MatrixXf> weight;
    Eigen::VectorXf bias;
    int dilationFrames = 1;
    int numGroups = 1;
    int inputs = 0, outputs = 0;
    Eigen::MatrixXf history;
    int64_t writePosition = 0;
    int64_t lookbackFrames = 0;
    Eigen::MatrixXf output;
    int maxBufferSize = 0;
    std::vector<PackedWeights> packedTaps;
    std::vector<float, Eigen::aligned_allocator<float>> packedBias;
    std::vector<isa::KernelTerm> tapTerms; // the kernels' terms, refilled per block: the taps' inputs move with the history
    bool vectorKernel = false;
};
} // namespace nam
