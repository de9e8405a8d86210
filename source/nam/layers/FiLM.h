#pragma once

// FiLM: scales (and optionally shifts) a signal by a pointwise projection of a conditioning signal.

#include <Eigen/Dense>

#include "nam/layers/Conv1x1.h"

namespace nam
{
class FiLM
{
public:
    FiLM (int conditionChannels, int channels, bool shift, int numGroups = 1);

    /** The projection's weights, then its bias (which always exists). */
    void setWeights (WeightReader& weights) { projection.setWeights (weights); }
    void setMaxBufferSize (int size);

    /** output = x × scale (+ shift), with scale and shift projected from the condition. */
    void process (const Eigen::Ref<const Eigen::MatrixXf>& x, const Eigen::Ref<const Eigen::MatrixXf>& condition, int n);
    /** The same, written back into x (which may be a block of rows of a larger matrix). */
    void processInPlace (Eigen::Ref<Eigen::MatrixXf> x, const Eigen::Ref<const Eigen::MatrixXf>& condition, int n);

    const Eigen::MatrixXf& getOutput() const noexcept { return output; }
    static long long weightCount (int conditionChannels, int channels, bool shift, int numGroups);

private:
    Conv1x1 projection;
    Eigen::MatrixXf output;
    bool shift;
    int channels;
};
} // namespace nam
