#pragma once

// The hot loops of the model engine and the cabinet's convolution, compiled once for each
// instruction-set level (kernels/IsaKernels*.cpp) and reached through one table of function
// pointers chosen at start (InstructionSet.h). Only plain structs and declarations live here:
// these files are compiled with different -m flags, and an inline function or template shared
// between them could be emitted from an AVX-512 copy and used by baseline code.

#include <cstddef>

namespace nam::isa
{
/** One product weights × input (:, columns). The weights are packed column by column with their
    rows padded to paddedRows (a multiple of 8), as PackedWeights stores them. */
struct KernelTerm
{
    const float* weights;
    int depth;
    const float* input;
    std::ptrdiff_t inputStride;
};

/** Where a product's sum goes and what it starts from; bias is padded like the weights. */
struct KernelTarget
{
    float* output;
    std::ptrdiff_t outputStride;
    const float* bias;
    const float* addend;
    std::ptrdiff_t addendStride;
    bool accumulate;
};

struct KernelTable
{
    const char* name;

    /** output (:, 0..n-1) = [output] + [addend] + [bias] + sum of the terms, for rows of at most 32. */
    void (*multiplyAdd) (const KernelTarget& target, const KernelTerm* terms, int termCount, int rows, int paddedRows, int n);

    /** In place, over count values: Eigen's tanh and the fast rational tanh. */
    void (*tanh) (float* data, long count);
    void (*fastTanh) (float* data, long count);

    /** output[i] = sum over j of reversedTaps[j] × window[i + j], for i < n; window holds
        numTaps - 1 + n values, and is readable 32 values past them. */
    void (*directConvolve) (const float* reversedTaps, int numTaps, const float* window, float* output, int n);

    /** acc += a × b over count complex bins, real and imaginary parts in separate arrays. */
    void (*spectrumMultiplyAdd) (const float* aRe, const float* aIm, const float* bRe, const float* bIm, float* accRe,
                                 float* accIm, int count);

    /** One LSTM layer's gate sums: ifgo = bias + weights × xh, the weights packed like a
        product's (column by column, rows padded to paddedRows). */
    void (*gateProduct) (const float* weights, int rows, int paddedRows, int columns, const float* xh, const float* bias,
                         float* ifgo);

    /** destination[i] += source[i] for i < count; the two do not overlap. */
    void (*addInPlace) (float* destination, const float* source, long count);
};

namespace baseline { extern const KernelTable table; }
namespace avx2 { extern const KernelTable table; }
namespace avx512 { extern const KernelTable table; }
} // namespace nam::isa
