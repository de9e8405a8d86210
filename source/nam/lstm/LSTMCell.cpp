/*
 * Implements one LSTM layer: a single padded gate product over the concatenated input and previous
 * hidden state, followed by the cell and hidden updates. The hidden state lives in the tail of xh,
 * so each step's product reads the last step's output. Weights are read in row order and repacked
 * column-major, with gate rows padded for the kernel.
 */
#include "nam/lstm/LSTMCell.h"

#include <cmath>

#include "nam/activations/FastTanh.h"
#include "nam/isa/InstructionSet.h"

namespace nam::lstm
{
namespace
{
// Gate order inside ifgo: input, forget, cell candidate, output.
constexpr int kGateCount = 4;
// The gate rows are padded to a multiple of this for the kernels' vectors.
constexpr int kRowPadding = 16;

float exactSigmoid (float x) noexcept { return 1.0f / (1.0f + std::exp (-x)); }
float exactTanh (float x) noexcept { return std::tanh (x); }
} // namespace

LSTMCell::LSTMCell (int inputs, int hidden)
    : inputSize (inputs),
      hiddenSize (hidden),
      paddedGateRows ((kGateCount * hidden + kRowPadding - 1) / kRowPadding * kRowPadding),
      weight (Eigen::MatrixXf::Zero (kGateCount * hidden, inputs + hidden)),
      bias (Eigen::VectorXf::Zero (kGateCount * hidden)),
      xh (Eigen::VectorXf::Zero (inputs + hidden)),
      ifgo (Eigen::VectorXf::Zero (paddedGateRows)),
      c (Eigen::VectorXf::Zero (hidden))
{
    pack();
}

// Column c starts at c * paddedGateRows. Padding rows and padded bias entries stay zero, so their
// gate outputs are discarded.
void LSTMCell::pack()
{
    const auto rows = (size_t) paddedGateRows;
    packedWeight.assign (rows * (size_t) weight.cols(), 0.0f);
    for (Eigen::Index column = 0; column < weight.cols(); ++column)
        for (Eigen::Index row = 0; row < weight.rows(); ++row)
            packedWeight[(size_t) column * rows + (size_t) row] = weight (row, column);
    packedBias.assign (rows, 0.0f);
    for (Eigen::Index row = 0; row < bias.size(); ++row)
        packedBias[(size_t) row] = bias (row);
}

long long LSTMCell::weightCount (int inputs, int hidden)
{
    const long long gates = (long long) kGateCount * hidden;
    // Gate weights, gate biases, initial hidden state and initial cell state. For inputs = 1 and
    // hidden = 8: 32·9 + 32 + 16 = 336.
    return gates * (inputs + hidden) + gates + 2LL * hidden;
}

void LSTMCell::setWeights (WeightReader& weights)
{
    // Fails before anything is read, so a short list leaves the cell untouched.
    weights.require ((size_t) weightCount (inputSize, hiddenSize));
    for (Eigen::Index row = 0; row < weight.rows(); ++row)
        for (Eigen::Index column = 0; column < weight.cols(); ++column)
            weight (row, column) = weights.next();
    for (Eigen::Index i = 0; i < bias.size(); ++i)
        bias (i) = weights.next();
    // The stored initial hidden state goes into xh's tail, where the first product reads it.
    for (int j = 0; j < hiddenSize; ++j)
        xh (inputSize + j) = weights.next();
    for (int j = 0; j < hiddenSize; ++j)
        c (j) = weights.next();
    // Must follow the reads, because the kernel uses only the packed copies.
    pack();
}

template <typename Tanh, typename Sigmoid>
void LSTMCell::updateStates (Tanh tanh, Sigmoid sigmoid)
{
    const int h = hiddenSize;
    // c = forget·c + tanh(candidate)·input, with the gates at offsets h, 2h and 0 in ifgo.
    for (int j = 0; j < h; ++j)
        c (j) = sigmoid (ifgo (h + j)) * c (j) + tanh (ifgo (2 * h + j)) * sigmoid (ifgo (j));
    // Every cell value is new before any hidden value changes.
    for (int j = 0; j < h; ++j)
        xh (inputSize + j) = tanh (c (j)) * sigmoid (ifgo (3 * h + j));
}

void LSTMCell::process (const Eigen::Ref<const Eigen::VectorXf>& x, bool fast)
{
    process (x, fast, isa::kernels());
}

void LSTMCell::process (const Eigen::Ref<const Eigen::VectorXf>& x, bool fast, const isa::KernelTable& kernels)
{
    // Only the head of xh is replaced; its tail still holds the previous hidden state.
    xh.head (inputSize) = x;
    // Computes ifgo = W·xh + b over the padded rows in a single kernel call.
    kernels.gateProduct (packedWeight.data(), (int) weight.rows(), paddedGateRows, (int) weight.cols(), xh.data(), packedBias.data(),
                         ifgo.data());
    if (fast)
        updateStates (activations::fastTanh, activations::fastSigmoid);
    else
        updateStates (exactTanh, exactSigmoid);
}
} // namespace nam::lstm
