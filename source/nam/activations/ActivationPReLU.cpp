/*
 * Applies PReLU row by row, so each channel gets its own negative slope, and checks that a layer's
 * channel count fits the slope list.
 */
#include "nam/activations/ActivationPReLU.h"

#include <algorithm>
#include <stdexcept>

namespace nam::activations
{
ActivationPReLU::ActivationPReLU (std::vector<float> negativeSlopes) : slopes (std::move (negativeSlopes))
{
    if (slopes.empty())
        throw std::runtime_error ("PReLU needs at least one negative slope");
}

void ActivationPReLU::apply (Eigen::Ref<Eigen::MatrixXf> block)
{
    const Eigen::Index lastSlope = (Eigen::Index) slopes.size() - 1;
    for (Eigen::Index column = 0; column < block.cols(); ++column)
    {
        for (Eigen::Index row = 0; row < block.rows(); ++row)
        {
            // Rows past the list reuse the last slope; the construction check keeps that to the
            // single-slope case.
            const float slope = slopes[(size_t) std::min (row, lastSlope)];
            float& x = block (row, column);
            // Zero and negative values are scaled, so zero stays zero.
            if (x <= 0.0f)
                x *= slope;
        }
    }
}

void ActivationPReLU::checkChannelCount (int channels) const
{
    // Four slopes pass for three channels, three slopes throw for four channels, and a single
    // slope passes for any count.
    if (slopes.size() != 1 && (size_t) channels > slopes.size())
        throw std::runtime_error ("PReLU has " + std::to_string (slopes.size()) + " negative slopes, but is applied to "
                                  + std::to_string (channels) + " channels");
}
} // namespace nam::activations
