/*
 * Computes a dilated, optionally grouped time convolution by appending each block's input to a
 * column history and summing one weight matrix per tap against shifted windows of it. setSize
 * fixes shape and lookback, setWeights fills the taps, and setMaxBufferSize allocates history and
 * output and must come before process. Ungrouped layers whose packed weights are supported run all
 * taps, plus an optional fused term, through one multiplyAdd call; the others take the Eigen tap
 * loop. Each process call writes the input, computes, then advances writePosition.
 */
#include "nam/layers/Conv1D.h"

#include <algorithm>
#include <cassert>

#include "nam/layers/Conv1x1.h"

namespace nam
{
void Conv1D::setSize (int inChannels, int outChannels, int kernelSize, bool hasBias, int dilation, int groups)
{
    checkGroupDivisibility (inChannels, outChannels, groups);
    inputs = inChannels;
    outputs = outChannels;
    numGroups = groups;
    dilationFrames = dilation;
    // Every tap starts as a full out × in zero matrix; grouped layers keep their off-diagonal
    // blocks zero because setWeights writes only the diagonal ones.
    weight.assign ((size_t) kernelSize, Eigen::MatrixXf::Zero (outChannels, inChannels));
    bias = hasBias ? Eigen::VectorXf::Zero (outChannels) : Eigen::VectorXf();
    // Example: kernel 2 and dilation 4 give a lookback of 4 frames; kernel 1 or 0 needs no past.
    lookbackFrames = kernelSize > 0 ? (int64_t) dilation * (kernelSize - 1) : 0;
    pack();
}

void Conv1D::pack()
{
    packedTaps.clear();
    for (const auto& tap : weight)
        packedTaps.emplace_back (tap);
    packedBias = packBias (bias);
    tapTerms.assign (weight.size() + 1, isa::KernelTerm {}); // the taps and a fused extra term
    vectorKernel = numGroups == 1 && ! packedTaps.empty() && packedTaps.front().supported();
}

void Conv1D::processWithVectorKernel (int n, const ProductTerm* extra)
{
    const int taps = kernelSize();
    for (int k = 0; k < taps; ++k)
    {
        // Tap k reads from dilation·(taps − 1 − k) frames back, so the last tap reads the frames
        // just written.
        const int64_t start = writePosition - (int64_t) dilationFrames * (taps - 1 - k);
        tapTerms[(size_t) k] = packedTaps[(size_t) k].termFor (history.data() + start * history.rows(), history.rows());
    }
    if (extra != nullptr)
        tapTerms[(size_t) taps] = extra->weights->termFor (extra->input, extra->inputStride);
    ProductTarget target { output.data(), output.rows() };
    target.bias = bias.size() > 0 ? packedBias.data() : nullptr;
    multiplyAdd (target, packedTaps.front(), tapTerms.data(), taps + (extra != nullptr ? 1 : 0), n);
}

long long Conv1D::weightCount (int inChannels, int outChannels, int kernelSize, bool hasBias, int groups)
{
    // Example: 4 in, 6 out, 2 groups, kernel 3: (2·3·3)·2 = 36 weights, plus 6 bias = 42.
    const long long perGroup = (long long) (inChannels / groups) * (outChannels / groups) * kernelSize;
    return perGroup * groups + (hasBias ? outChannels : 0);
}

void Conv1D::setWeights (WeightReader& weights)
{
    const int inG = inputs / numGroups;
    const int outG = outputs / numGroups;
    weights.require ((size_t) weightCount (inputs, outputs, kernelSize(), bias.size() > 0, numGroups));
    for (int g = 0; g < numGroups; ++g)
        for (int i = 0; i < outG; ++i)
            for (int j = 0; j < inG; ++j)
                for (auto& tap : weight)
                    tap (g * outG + i, g * inG + j) = weights.next();
    for (Eigen::Index i = 0; i < bias.size(); ++i)
        bias (i) = weights.next();
    // Repacking refreshes the copies the vector kernel reads; without it they would keep the
    // previous weights.
    pack();
}

void Conv1D::setMaxBufferSize (int size)
{
    maxBufferSize = size;
    // Example: lookback 4 and size 64 give 72 columns, with writing at 4; after one 64-frame block
    // writePosition is 68, so the next 64-frame block rewinds, copying columns 64–67 to 0–3, and
    // writes again at 4.
    history = Eigen::MatrixXf::Zero (inputs, 2 * lookbackFrames + size);
    writePosition = lookbackFrames;
    output = Eigen::MatrixXf::Zero (outputs, size);
}

void Conv1D::rewindHistory()
{
    // Keep only the lookback columns the next block reads; the regions never overlap because the
    // history is at least 2 × lookback + maxBufferSize long.
    if (lookbackFrames > 0)
        history.leftCols (lookbackFrames) = history.middleCols (writePosition - lookbackFrames, lookbackFrames);
    writePosition = lookbackFrames;
}

void Conv1D::accumulateTap (const Eigen::MatrixXf& tapWeight, int64_t start, int n)
{
    auto out = output.leftCols (n);
    if (numGroups == 1)
    {
        out.noalias() += tapWeight * history.middleCols (start, n);
        return;
    }
    const int inG = inputs / numGroups;
    const int outG = outputs / numGroups;
    for (int g = 0; g < numGroups; ++g)
        out.middleRows (g * outG, outG).noalias() +=
            tapWeight.block (g * outG, g * inG, outG, inG) * history.block (g * inG, start, inG, n);
}

void Conv1D::writeInput (const Eigen::Ref<const Eigen::MatrixXf>& input, int n)
{
    // Prepared (setMaxBufferSize) for blocks of at least n frames, fed with this layer's channels.
    assert (n >= 0 && n <= maxBufferSize && input.rows() == inputs && input.cols() >= n);
    if (history.cols() < writePosition + n)
        rewindHistory();
    float* destination = history.data() + writePosition * history.rows();
    if (input.outerStride() == input.rows())
        std::copy_n (input.data(), (size_t) n * (size_t) input.rows(), destination); // contiguous columns: one flat copy
    else
        history.middleCols (writePosition, n) = input.leftCols (n);
}

void Conv1D::processFused (const Eigen::Ref<const Eigen::MatrixXf>& input, const ProductTerm& extra, int n)
{
    // The caller fuses only when this convolution runs on the vector kernel and the extra term
    // yields rows of the same count; otherwise the extra product would be dropped.
    assert (canFuse() && extra.weights != nullptr && extra.weights->rows() == outputs);
    writeInput (input, n);
    processWithVectorKernel (n, &extra);
    // Advanced only after the kernel has read the history at the current position.
    writePosition += n;
}

void Conv1D::process (const Eigen::Ref<const Eigen::MatrixXf>& input, int n)
{
    writeInput (input, n);
    if (vectorKernel)
    {
        processWithVectorKernel (n, nullptr);
        writePosition += n;
        return;
    }
    // The tap loop adds into the output, so the output is cleared first.
    output.leftCols (n).setZero();

    const int taps = kernelSize();
    for (int k = 0; k < taps; ++k)
        accumulateTap (weight[(size_t) k], writePosition - (int64_t) dilationFrames * (taps - 1 - k), n);

    if (bias.size() > 0)
        output.leftCols (n).colwise() += bias;
    writePosition += n;
}
} // namespace nam
