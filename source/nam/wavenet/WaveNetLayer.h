#pragma once

// One WaveNet layer: a dilated convolution of the residual signal plus a projection of the
// condition, an activation (optionally gated or blended), a 1x1 back to the residual width, a
// head contribution, and up to eight FiLM modulations.

#include <array>
#include <memory>
#include <optional>

#include <Eigen/Dense>

#include "nam/layers/Conv1D.h"
#include "nam/layers/Conv1x1.h"
#include "nam/layers/FiLM.h"
#include "nam/wavenet/GatingActivation.h"
#include "nam/wavenet/LayerArrayParams.h"

namespace nam::wavenet
{
class WaveNetLayer
{
public:
    WaveNetLayer (const LayerArrayParams& params, int layerIndex);

    /** Conv, input mixin, 1x1, head 1x1 and the active FiLMs, in that order. */
    void setWeights (WeightReader& weights);
    static long long weightCount (const LayerArrayParams& params, int layerIndex);

    void setMaxBufferSize (int size);

    /** Runs the layer on x (channels rows) with the condition, for n frames. */
    void process (const Eigen::Ref<const Eigen::MatrixXf>& x, const Eigen::Ref<const Eigen::MatrixXf>& condition, int n);

    const Eigen::MatrixXf& layerOutput() const noexcept { return output; }
    /** The head contribution: the head 1x1's output, or the activated rows of z. */
    Eigen::Ref<const Eigen::MatrixXf> headOutput() const;
    int receptiveFieldFrames() const noexcept { return (int) conv.lookback(); }

private:
    void applyActivation (int n);
    void modulate (FiLMPoint point, Eigen::Ref<Eigen::MatrixXf> signal, const Eigen::Ref<const Eigen::MatrixXf>& condition, int n);
    bool filmActive (FiLMPoint point) const noexcept { return films[(size_t) point] != nullptr; }

    Conv1D conv;
    Conv1x1 inputMixin;
    Conv1x1 oneByOne;
    std::optional<Conv1x1> head1x1;
    Eigen::MatrixXf mixinOutput; // used only when the mixin output is modulated
    Eigen::MatrixXf output;
    std::shared_ptr<activations::Activation> activation;
    GatingMode gatingMode;
    int bottleneck;
    std::optional<GatingActivation> gating;
    std::optional<BlendingActivation> blending;
    std::array<std::unique_ptr<FiLM>, filmPointCount> films;
};
} // namespace nam::wavenet
