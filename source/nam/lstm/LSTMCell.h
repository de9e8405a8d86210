#pragma once

// One LSTM layer: input, forget, cell and output gates over [input; hidden], stepped one sample
// at a time.

#include <Eigen/Dense>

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

    auto hiddenState() const { return xh.tail (hiddenSize); }
    const Eigen::VectorXf& cellState() const noexcept { return c; }

private:
    template <typename Tanh, typename Sigmoid>
    void updateStates (Tanh tanh, Sigmoid sigmoid);

    int inputSize, hiddenSize;
    Eigen::MatrixXf weight;
    Eigen::VectorXf bias;
    Eigen::VectorXf xh;
    Eigen::VectorXf ifgo;
    Eigen::VectorXf c;
};
} // namespace nam::lstm
