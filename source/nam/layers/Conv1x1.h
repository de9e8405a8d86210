#pragma once

// Conv1x1: a pointwise linear map over channels, optionally grouped (block-diagonal) and biased.

#include <optional>

#include <Eigen/Dense>

#include "nam/layers/SmallProduct.h"
#include "nam/layers/WeightReader.h"

namespace nam
{
class Conv1x1
{
public:
    /** Throws when either channel count is not divisible by numGroups. */
    Conv1x1 (int inChannels, int outChannels, bool bias, int numGroups = 1);

    /** Weights group by group, row by row inside a group; then the bias, if any. */
    void setWeights (WeightReader& weights);
    void setMaxBufferSize (int size);

    /** output (:, 0..n-1) = weight × input (:, 0..n-1) + bias. */
    void process (const Eigen::Ref<const Eigen::MatrixXf>& input, int n);
    const Eigen::MatrixXf& getOutput() const noexcept { return output; }
    Eigen::MatrixXf& getOutput() noexcept { return output; }

    /** Writes the product into a caller's matrix instead of the own output. */
    void processInto (const Eigen::Ref<const Eigen::MatrixXf>& input, Eigen::Ref<Eigen::MatrixXf> result, int n) const;

    /** result (:, 0..n-1) += weight × input (+ bias), without a temporary. */
    void accumulateInto (const Eigen::Ref<const Eigen::MatrixXf>& input, Eigen::Ref<Eigen::MatrixXf> result, int n) const;

    /** result (:, 0..n-1) = residual + weight × input + bias, in one pass. */
    void processWithResidual (const Eigen::Ref<const Eigen::MatrixXf>& input, const Eigen::Ref<const Eigen::MatrixXf>& residual,
                              Eigen::Ref<Eigen::MatrixXf> result, int n) const;

    /** This map as a term for a fused product, when the vector kernel serves it and it has no bias. */
    std::optional<ProductTerm> fusableTerm (const Eigen::Ref<const Eigen::MatrixXf>& input) const noexcept
    {
        if (! useVectorKernel() || doBias)
            return std::nullopt;
        return ProductTerm { &packed, input.data(), input.outerStride() };
    }

    int inChannels() const noexcept { return (int) weight.cols(); }
    int outChannels() const noexcept { return (int) weight.rows(); }
    static long long weightCount (int inChannels, int outChannels, bool bias, int numGroups);

private:
    void pack();
    bool useVectorKernel() const noexcept { return numGroups == 1 && packed.supported(); }
    void runVectorKernel (const Eigen::Ref<const Eigen::MatrixXf>& input, Eigen::Ref<Eigen::MatrixXf> result, int n, bool accumulate,
                          const Eigen::Ref<const Eigen::MatrixXf>* residual) const;

    Eigen::MatrixXf weight;
    Eigen::VectorXf bias;
    int numGroups;
    Eigen::MatrixXf output;
    bool doBias;
    PackedWeights packed;
    std::vector<float, Eigen::aligned_allocator<float>> packedBias;
};

/** Throws the message for channel counts that the groups do not divide. */
void checkGroupDivisibility (int inChannels, int outChannels, int numGroups);
} // namespace nam
