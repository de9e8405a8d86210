#pragma once

// One LSTM layer: input, forget, cell and output gates over [input; hidden], stepped one sample
// at a time.

#include <vector>

#include <Eigen/Dense>

#include "nam/isa/Kernels.h"
#include "nam/layers/WeightReader.h"

namespace nam::lstm
{
class LSTMCell
{
public:
    LSTMCell (int inputSize, int hiddenSize);

    /** Gate weights row by row (input columns first), the gate bias, the initial h, the initial c. */
    void setWeights (WeightReader& weights);
    static long long weightCount (int inputSize, int hiddenSize);

    /** One step on input x (inputSize values); fast selects the fast tanh and sigmoid. */
    void process (const Eigen::Ref<const Eigen::VectorXf>& x, bool fast);

    /** The same, with the gate product from the given kernel table (looked up once per block). */
    void process (const Eigen::Ref<const Eigen::VectorXf>& x, bool fast, const isa::KernelTable& kernels);

    auto hiddenState() const { return xh.tail (hiddenSize); }
    const Eigen::VectorXf& cellState() const noexcept { return c; }

private:
    template <typename Tanh, typename Sigmoid>
    void updateStates (Tanh tanh, Sigmoid sigmoid);
    void pack();

    int inputSize, hiddenSize;
    int paddedGateRows; // the gate rows padded to whole vectors for the gate-product kernel

    Eigen::MatrixXf weight;
    Eigen::VectorXf bias;
    // The gate weights column by column with their rows padded, and the bias padded alike.
    std::vector<float, Eigen::aligned_allocator<float>> packedWeight, packedBias;
    Eigen::VectorXf xh;
    Eigen::VectorXf ifgo;
    Eigen::VectorXf c;
};
} // namespace nam::lstm
