#pragma once

// LayerArrayParams: the configuration of one WaveNet layer array, as read from a model file.

#include <string>
#include <vector>

#include <nlohmann/json.hpp>

#include "nam/activations/ActivationConfig.h"

namespace nam::wavenet
{
enum class GatingMode
{
    none = 0,
    gated = 1,
    blended = 2
};

struct FiLMParams
{
    bool active = false;
    bool shift = true;
    int groups = 1;
};

struct Head1x1Params
{
    bool active = false;
    int out_channels = 0;
    int groups = 1;
};

/** The eight places in a layer where a FiLM may modulate the signal, in file order. */
enum FiLMPoint
{
    convPreFilm = 0,
    convPostFilm,
    inputMixinPreFilm,
    inputMixinPostFilm,
    activationPreFilm,
    activationPostFilm,
    oneByOnePostFilm,
    head1x1PostFilm,
    filmPointCount
};

struct LayerArrayParams
{
    /** Throws std::invalid_argument when the per-layer lists differ in length from dilations. */
    LayerArrayParams (int inputSize, int conditionSize, int headSize, int channels, int bottleneck, int kernelSize,
                      std::vector<int> dilations, std::vector<activations::ActivationConfig> activationConfigs,
                      std::vector<GatingMode> gatingModes, bool headBias, int groupsInput, int groupsInputMixin, int groups1x1,
                      Head1x1Params head1x1, std::vector<activations::ActivationConfig> secondaryActivationConfigs,
                      std::vector<FiLMParams> films);

    int input_size, condition_size, head_size, channels, bottleneck, kernel_size;
    std::vector<int> dilations;
    std::vector<activations::ActivationConfig> activation_configs;
    std::vector<GatingMode> gating_modes;
    bool head_bias;
    int groups_input, groups_input_mixin, groups_1x1;
    Head1x1Params head1x1;
    std::vector<activations::ActivationConfig> secondary_activation_configs;
    std::vector<FiLMParams> films; // filmPointCount entries

    /** Rows that reach the head: the head 1x1's width when it is active, else the bottleneck. */
    int headInputSize() const noexcept { return head1x1.active ? head1x1.out_channels : bottleneck; }
};

/** The rows that the FiLM at point modulates in the given layer. */
int filmModulatedRows (const LayerArrayParams& params, int layer, FiLMPoint point);

/** Reads the layer array at index arrayIndex of "layers". */
LayerArrayParams parseLayerArrayParams (const nlohmann::json& layer, int arrayIndex);

/** The file keys of the eight FiLM points, in order. */
extern const char* const kFilmKeys[filmPointCount];
} // namespace nam::wavenet
