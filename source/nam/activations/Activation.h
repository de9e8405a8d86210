#pragma once

// nam::activations::Activation: an element-wise function applied in place to a network's signals.

#include <memory>

#include <Eigen/Dense>

namespace nam::activations
{
class Activation
{
public:
    virtual ~Activation() = default;

    void apply (Eigen::MatrixXf& matrix) { apply (Eigen::Ref<Eigen::MatrixXf> (matrix)); }

    /** A block of a column-major matrix; leading columns are contiguous and are done in one pass. */
    virtual void apply (Eigen::Ref<Eigen::MatrixXf> block)
    {
        if (block.outerStride() == block.rows())
        {
            apply (block.data(), (long) block.size());
            return;
        }
        for (Eigen::Index column = 0; column < block.cols(); ++column)
            apply (block.col (column).data(), (long) block.rows());
    }

    virtual void apply (float* data, long count) = 0;

    /** Throws when the activation cannot serve a signal of this many channels (rows). */
    virtual void checkChannelCount (int /*channels*/) const {}
};
} // namespace nam::activations
