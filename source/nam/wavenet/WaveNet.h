#pragma once

// nam::wavenet::WaveNet: stacked layer arrays of dilated convolutions whose head outputs are
// summed and scaled; optionally conditioned on the output of a nested model.

#include <memory>
#include <vector>

#include <nlohmann/json.hpp>

#include "nam/BlockSplitter.h"
#include "nam/DSP.h"
#include "nam/wavenet/LayerArray.h"

namespace nam::wavenet
{
class WaveNet : public DSP
{
public:
    /** Checks every dimension, then takes the weights: exactly every array's, then head_scale. */
    WaveNet (int inChannels, const std::vector<LayerArrayParams>& arrays, bool headIsNull, const std::vector<float>& weights,
             double expectedSampleRate, std::unique_ptr<DSP> conditionDsp = nullptr);

    void process (double** input, double** output, int numFrames) override;
    /** The condition model's prewarm (or 1), plus every layer's dilation × (kernel_size - 1). */
    int prewarmSamples() override { return prewarmCount; }
    void setMaxBufferSize (int size) override;

    float headScale() const noexcept { return scale; }

private:
    void processPiece (double** input, double** output, int numFrames);
    void computeCondition (int numFrames);

    Eigen::MatrixXf inputMatrix;
    Eigen::MatrixXf conditionMatrix;
    std::unique_ptr<DSP> conditionDsp;
    std::vector<std::vector<double>> conditionInputs, conditionOutputs;
    std::vector<double*> conditionInputPointers, conditionOutputPointers;
    std::vector<LayerArray> layerArrays;
    float scale = 1.0f;
    int prewarmCount = 1;
    BlockSplitter splitter;
};

/** The registered "WaveNet" factory. */
std::unique_ptr<DSP> create (const nlohmann::json& config, std::vector<float>& weights, double expectedSampleRate);
} // namespace nam::wavenet
