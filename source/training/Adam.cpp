/*
 * Adam optimiser: keeps per-weight running means of the gradient and of its square, and each step
 * moves every weight against the corrected mean divided by the root of the corrected square.
 */
#include "training/Adam.h"

#include <cmath>
#include <stdexcept>

namespace rigforge::training
{
Adam::Adam (std::size_t weightCount, double rate, double b1, double b2, double eps)
    : learningRate (rate), beta1 (b1), beta2 (b2), epsilon (eps), mean (weightCount, 0.0), meanSquare (weightCount, 0.0)
{
}

void Adam::step (std::vector<float>& weights, const std::vector<float>& gradient)
{
    if (weights.size() != mean.size() || gradient.size() != mean.size())
        throw std::invalid_argument ("Adam: the weights and the gradient must have the optimiser's length");
    // Counted first so the first step uses k = 1: with β₁ = 0.9 the correction is 0.1, and the
    // corrected mean equals that step's gradient.
    ++steps;
    // The running means start at zero; dividing by 1 − βᵏ removes that bias in the first steps.
    const double meanCorrection = 1.0 - std::pow (beta1, (double) steps);
    const double squareCorrection = 1.0 - std::pow (beta2, (double) steps);
    for (std::size_t i = 0; i < weights.size(); ++i)
    {
        const double g = gradient[i];
        mean[i] = beta1 * mean[i] + (1.0 - beta1) * g;
        meanSquare[i] = beta2 * meanSquare[i] + (1.0 - beta2) * g * g;
        const double m = mean[i] / meanCorrection, v = meanSquare[i] / squareCorrection;
        weights[i] -= (float) (learningRate * m / (std::sqrt (v) + epsilon));
    }
}
} // namespace rigforge::training
