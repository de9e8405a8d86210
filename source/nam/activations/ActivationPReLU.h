#pragma once

// PReLU: a leaky ReLU with one negative slope per channel (matrix row).

#include <string>
#include <vector>

#include "nam/activations/Activation.h"

namespace nam::activations
{
class ActivationPReLU : public Activation
{
public:
    explicit ActivationPReLU (std::vector<float> negativeSlopes);

    void apply (Eigen::Ref<Eigen::MatrixXf> block) override;
    /** A raw array carries no channel information, so it is left as it is. */
    void apply (float*, long) override {}

    /** A single slope serves every channel; otherwise there must be one slope per channel. */
    void checkChannelCount (int channels) const override;

    const std::vector<float>& negativeSlopes() const noexcept { return slopes; }

private:
    std::vector<float> slopes;
};
} // namespace nam::activations
