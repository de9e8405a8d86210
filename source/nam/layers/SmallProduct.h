#pragma once

// Products of the small matrices the convolutional models are made of (a few to a few dozen
// rows, a block of frames as columns), written for the vector units: the weights are packed with
// their rows padded to whole vectors, and a block of output columns is kept in registers while
// every weight column is read once. Several products (the taps of a convolution) and a bias and
// a residual are summed in the same pass, so nothing is written twice.

#include <cstddef>
#include <vector>

#include <Eigen/Dense>

#include "nam/isa/InstructionSet.h"

namespace nam
{
/** A weight matrix with its rows padded to a multiple of kProductLanes, column by column. */
class PackedWeights
{
public:
    static constexpr int kProductLanes = 8;

    PackedWeights() = default;
    explicit PackedWeights (const Eigen::MatrixXf& weights) { pack (weights); }
    void pack (const Eigen::MatrixXf& weights);

    int rows() const noexcept { return numRows; }
    int paddedRows() const noexcept { return padded; }
    int depth() const noexcept { return numColumns; }
    const float* data() const noexcept { return values.data(); }
    /** This matrix times input (:, columns), in the form the kernels read. */
    isa::KernelTerm termFor (const float* input, Eigen::Index inputStride) const noexcept
    {
        return { values.data(), numColumns, input, inputStride };
    }

    /** Whether the vector kernels serve this many rows; the others use plain Eigen products. */
    bool supported() const noexcept { return padded > 0 && padded <= kMaxPaddedRows; }

    static constexpr int kMaxPaddedRows = 4 * kProductLanes;

private:
    int numRows = 0, padded = 0, numColumns = 0;
    std::vector<float, Eigen::aligned_allocator<float>> values;
};

/** One product weight × input (:, columns), the input read with its own column stride. */
struct ProductTerm
{
    const PackedWeights* weights;
    const float* input;
    Eigen::Index inputStride;
};

/** Where the sum goes and what it starts from. */
struct ProductTarget
{
    float* output;
    Eigen::Index outputStride;
    const float* bias = nullptr;      // padded like the weights, or null
    const float* addend = nullptr;    // a matrix of the same rows added in, or null
    Eigen::Index addendStride = 0;
    bool accumulate = false;          // add to what output holds instead of overwriting it
};

/** output (:, 0..n-1) = [output] + [addend] + [bias] + sum of the terms; all terms share the row count. */
void multiplyAdd (const ProductTarget& target, const ProductTerm* terms, int termCount, int n);

/** The same for terms already in the kernels' form, every one with shape's rows (the convolutions'
    and 1x1s' path, a few dozen times per block: inline, straight into the kernel). */
inline void multiplyAdd (const ProductTarget& target, const PackedWeights& shape, const isa::KernelTerm* terms, int termCount, int n)
{
    const isa::KernelTarget kernelTarget { target.output, target.outputStride, target.bias, target.addend, target.addendStride, target.accumulate };
    isa::kernels().multiplyAdd (kernelTarget, terms, termCount, shape.rows(), shape.paddedRows(), n);
}

/** A padded copy of a bias vector for ProductTarget::bias. */
std::vector<float, Eigen::aligned_allocator<float>> packBias (const Eigen::VectorXf& bias);
} // namespace nam
