/*
 * Applies a per-frame channel map with three ways to write the result: overwrite, accumulate, or
 * overwrite with a residual added. Each uses the packed vector kernel when the map is ungrouped
 * and the packed weights are supported, and Eigen products otherwise, one block-diagonal slice per
 * group. pack must rerun after any change to weight or bias so both paths agree; the constructor
 * and setWeights do so.
 */
#include "nam/layers/Conv1x1.h"

#include <stdexcept>
#include <string>

namespace nam
{
void checkGroupDivisibility (int inChannels, int outChannels, int numGroups)
{
    // Checked first so the divisibility tests below never take a modulo by zero.
    if (numGroups < 1)
        throw std::runtime_error ("numGroups (" + std::to_string (numGroups) + ") must be at least 1");
    if (inChannels % numGroups != 0)
        throw std::runtime_error ("in_channels (" + std::to_string (inChannels) + ") must be divisible by numGroups ("
                                  + std::to_string (numGroups) + ")");
    if (outChannels % numGroups != 0)
        throw std::runtime_error ("out_channels (" + std::to_string (outChannels) + ") must be divisible by numGroups ("
                                  + std::to_string (numGroups) + ")");
}

Conv1x1::Conv1x1 (int inChannels, int outChannels, bool hasBias, int groups) : numGroups (groups), doBias (hasBias)
{
    checkGroupDivisibility (inChannels, outChannels, groups);
    // Zero-filled so that the off-diagonal blocks of a grouped map stay zero, since setWeights
    // writes only the diagonal blocks.
    weight = Eigen::MatrixXf::Zero (outChannels, inChannels);
    if (doBias)
        bias = Eigen::VectorXf::Zero (outChannels);
    pack();
}

void Conv1x1::pack()
{
    packed.pack (weight);
    if (doBias)
        packedBias = packBias (bias);
}

void Conv1x1::runVectorKernel (const Eigen::Ref<const Eigen::MatrixXf>& input, Eigen::Ref<Eigen::MatrixXf> result, int n, bool accumulate,
                               const Eigen::Ref<const Eigen::MatrixXf>* residual) const
{
    ProductTarget target { result.data(), result.outerStride() };
    target.bias = doBias ? packedBias.data() : nullptr;
    // accumulate makes the kernel add to the values already in result rather than overwrite them.
    target.accumulate = accumulate;
    if (residual != nullptr)
    {
        target.addend = residual->data();
        target.addendStride = residual->outerStride();
    }
    // One term covers the whole ungrouped map, so the kernel gets a term count of 1.
    const auto term = packed.termFor (input.data(), input.outerStride());
    multiplyAdd (target, packed, &term, 1, n);
}

long long Conv1x1::weightCount (int inChannels, int outChannels, bool hasBias, int groups)
{
    // Example: 4 in, 4 out, 2 groups: 2·2·2 = 8 weights, plus 4 with a bias = 12.
    const long long perGroup = (long long) (inChannels / groups) * (outChannels / groups);
    return perGroup * groups + (hasBias ? outChannels : 0);
}

void Conv1x1::setWeights (WeightReader& weights)
{
    const int inG = inChannels() / numGroups;
    const int outG = outChannels() / numGroups;
    weights.require ((size_t) weightCount (inChannels(), outChannels(), doBias, numGroups));
    for (int g = 0; g < numGroups; ++g)
        for (int i = 0; i < outG; ++i)
            for (int j = 0; j < inG; ++j)
                weight (g * outG + i, g * inG + j) = weights.next();
    for (Eigen::Index i = 0; i < bias.size(); ++i)
        bias (i) = weights.next();
    pack();
}

void Conv1x1::setMaxBufferSize (int size)
{
    // Only the own output is sized here; processInto and the other methods write into the caller's
    // matrices, which need at least n columns.
    output = Eigen::MatrixXf::Zero (outChannels(), size);
}

void Conv1x1::process (const Eigen::Ref<const Eigen::MatrixXf>& input, int n)
{
    processInto (input, output, n);
}

void Conv1x1::processInto (const Eigen::Ref<const Eigen::MatrixXf>& input, Eigen::Ref<Eigen::MatrixXf> result, int n) const
{
    if (useVectorKernel())
        return runVectorKernel (input, result, n, false, nullptr);
    auto out = result.leftCols (n);
    if (numGroups == 1)
    {
        // noalias lets Eigen write the product straight into result, so input and result must not
        // share storage.
        out.noalias() = weight * input.leftCols (n);
    }
    else
    {
        const int inG = inChannels() / numGroups;
        const int outG = outChannels() / numGroups;
        for (int g = 0; g < numGroups; ++g)
            out.middleRows (g * outG, outG).noalias() =
                weight.block (g * outG, g * inG, outG, inG) * input.middleRows (g * inG, inG).leftCols (n);
    }
    if (doBias)
        out.colwise() += bias;
}

void Conv1x1::accumulateInto (const Eigen::Ref<const Eigen::MatrixXf>& input, Eigen::Ref<Eigen::MatrixXf> result, int n) const
{
    if (useVectorKernel())
        return runVectorKernel (input, result, n, true, nullptr);
    auto out = result.leftCols (n);
    if (numGroups == 1)
    {
        out.noalias() += weight * input.leftCols (n);
    }
    else
    {
        const int inG = inChannels() / numGroups;
        const int outG = outChannels() / numGroups;
        for (int g = 0; g < numGroups; ++g)
            out.middleRows (g * outG, outG).noalias() +=
                weight.block (g * outG, g * inG, outG, inG) * input.middleRows (g * inG, inG).leftCols (n);
    }
    // The bias is added on every accumulation as well, so summing several biased maps adds each
    // map's bias once.
    if (doBias)
        out.colwise() += bias;
}

void Conv1x1::processWithResidual (const Eigen::Ref<const Eigen::MatrixXf>& input, const Eigen::Ref<const Eigen::MatrixXf>& residual,
                                   Eigen::Ref<Eigen::MatrixXf> result, int n) const
{
    if (useVectorKernel())
        return runVectorKernel (input, result, n, false, &residual);
    // Without the vector kernel the residual costs a second pass over the n columns.
    processInto (input, result, n);
    result.leftCols (n) += residual.leftCols (n);
}
} // namespace nam
