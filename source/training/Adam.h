#pragma once

// Adam: each weight steps against its gradient's running mean, scaled by the running root mean
// square, so every weight moves at about the learning rate whatever its gradient's size.

#include <cstddef>
#include <vector>

namespace rigforge::training
{
class Adam
{
public:
    explicit Adam (std::size_t weightCount, double learningRate = 0.004, double beta1 = 0.9, double beta2 = 0.999, double epsilon = 1.0e-8);

    void setLearningRate (double rate) noexcept { learningRate = rate; }
    double currentLearningRate() const noexcept { return learningRate; }

    /** One step of every weight against its gradient (same length as the weights). */
    void step (std::vector<float>& weights, const std::vector<float>& gradient);

private:
    double learningRate, beta1, beta2, epsilon;
    std::vector<double> mean, meanSquare;
    long long steps = 0;
};
} // namespace rigforge::training
