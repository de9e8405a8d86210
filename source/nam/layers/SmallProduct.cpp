/*
 * Packs weight matrices and bias vectors into zero-padded, column-major buffers and feeds batches
 * of product terms to the selected instruction-set kernel. The first batch carries the target's
 * bias, addend and accumulate flag; later batches only add into the same output.
 */
#include "nam/layers/SmallProduct.h"

#include <algorithm>
#include <cassert>

#include "nam/isa/InstructionSet.h"

namespace nam
{
void PackedWeights::pack (const Eigen::MatrixXf& weights)
{
    numRows = (int) weights.rows();
    numColumns = (int) weights.cols();
    constexpr int kLanes = kProductLanes;
    // Rounds up to whole vectors, e.g. 5 rows become 8; padded rows stay zero, and column k starts
    // at k * padded.
    padded = (numRows + kLanes - 1) / kLanes * kLanes;
    values.assign ((size_t) padded * (size_t) numColumns, 0.0f);
    for (int k = 0; k < numColumns; ++k)
        for (int i = 0; i < numRows; ++i)
            values[(size_t) k * (size_t) padded + (size_t) i] = weights (i, k);
}

std::vector<float, Eigen::aligned_allocator<float>> packBias (const Eigen::VectorXf& bias)
{
    constexpr int kLanes = PackedWeights::kProductLanes;
    // Padded the same way as the weights, so a 5-entry bias becomes 8 floats with three trailing
    // zeros.
    const auto padded = (size_t) ((bias.size() + kLanes - 1) / kLanes * kLanes);
    std::vector<float, Eigen::aligned_allocator<float>> values (padded, 0.0f);
    for (Eigen::Index i = 0; i < bias.size(); ++i)
        values[(size_t) i] = bias (i);
    return values;
}

void multiplyAdd (const ProductTarget& target, const ProductTerm* terms, int termCount, int n)
{
    // Only weights the vector kernels serve reach here; anything else would leave the output unwritten.
    assert (termCount >= 1 && terms[0].weights != nullptr && terms[0].weights->supported());
    assert (std::all_of (terms, terms + termCount, [&] (const ProductTerm& term) {
        return term.weights != nullptr && term.weights->rows() == terms[0].weights->rows() && term.input != nullptr;
    }));
    assert (target.output != nullptr && n >= 0);
    // The kernels see plain pointers: a few terms are converted at a time, the later ones added
    // to what the earlier ones wrote.
    constexpr int kTermsAtOnce = 16;
    isa::KernelTerm kernelTerms[kTermsAtOnce];
    ProductTarget next = target;
    // With 20 terms this runs twice: 16 terms, then 4. Every batch uses the first term's weights
    // for the row shape.
    for (int first = 0; first < termCount; first += kTermsAtOnce)
    {
        const int count = std::min (kTermsAtOnce, termCount - first);
        for (int i = 0; i < count; ++i)
            kernelTerms[i] = terms[first + i].weights->termFor (terms[first + i].input, terms[first + i].inputStride);
        multiplyAdd (next, *terms[0].weights, kernelTerms, count, n);
        // Later batches must not add the bias or addend again, so they keep only the output and
        // add onto what the first batch wrote.
        next = { target.output, target.outputStride, nullptr, nullptr, 0, true };
    }
}
} // namespace nam
