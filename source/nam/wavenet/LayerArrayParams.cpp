/*
 * Turns one entry of a model's layers list into a LayerArrayParams whose per-layer lists hold one
 * entry per dilation; the constructor checks their lengths. Activations, gating modes and
 * secondary activations may each be given once for all layers or as a per-layer array. FiLM points
 * and the head 1x1 fall back to inactive defaults when absent. filmModulatedRows then reports how
 * many rows each FiLM point touches in a given layer.
 */
#include "nam/wavenet/LayerArrayParams.h"

#include <stdexcept>

#include "nam/loader/ConfigReading.h"

namespace nam::wavenet
{
using activations::ActivationConfig;
using activations::ActivationType;

// Indexed by FiLMPoint: parseLayerArrayParams reads the films in this order, so moving an entry
// here would attach a file key to the wrong point.
const char* const kFilmKeys[filmPointCount] = { "conv_pre_film",         "conv_post_film",         "input_mixin_pre_film",
                                                "input_mixin_post_film", "activation_pre_film",    "activation_post_film",
                                                "1x1_post_film",         "head1x1_post_film" };

namespace
{
const std::string kOwner = "WaveNet layer array";

std::string arrayLabel (int index) { return "Layer array " + std::to_string (index); }

void checkSize (size_t size, size_t expected, const char* what)
{
    if (size != expected)
        throw std::invalid_argument (std::string ("LayerArrayParams: dilations size (") + std::to_string (expected) + ") must match " + what
                                     + " size (" + std::to_string (size) + ")");
}

// A single activation is copied to every layer; an array must have exactly one entry per dilation,
// so three dilations with a two-element array throw.
std::vector<ActivationConfig> parseActivations (const nlohmann::json& layer, size_t layers, int index)
{
    const auto& json = config::required (layer, "activation", kOwner);
    if (! json.is_array())
        return std::vector<ActivationConfig> (layers, activations::parseActivationConfig (json));
    if (json.size() != layers)
        throw std::runtime_error (arrayLabel (index) + ": activation array size (" + std::to_string (json.size()) + ") must match dilations size ("
                                  + std::to_string (layers) + ")");
    std::vector<ActivationConfig> configs;
    for (const auto& element : json)
        configs.push_back (activations::parseActivationConfig (element));
    return configs;
}

GatingMode gatingModeNamed (const std::string& name)
{
    if (name == "none")
        return GatingMode::none;
    if (name == "gated")
        return GatingMode::gated;
    if (name == "blended")
        return GatingMode::blended;
    throw std::runtime_error ("Invalid gating_mode: " + name);
}

struct Gating
{
    std::vector<GatingMode> modes;
    std::vector<ActivationConfig> secondaries;
};

// Three forms are accepted. Without gating_mode, the boolean gated applies to every layer and
// every secondary is sigmoid. A string mode applies to every layer, with one shared secondary. An
// array gives one mode per layer; for example, modes gated, none, blended with a three-entry
// secondary_activation array take entries 0 and 2 and put a sigmoid in the middle.
Gating parseGating (const nlohmann::json& layer, size_t layers, int index)
{
    const auto sigmoid = ActivationConfig::simple (ActivationType::Sigmoid);
    const bool hasSecondary = layer.contains ("secondary_activation");
    Gating gating;

    if (! layer.contains ("gating_mode"))
    {
        const bool gated = layer.contains ("gated") && layer.at ("gated").get<bool>();
        gating.modes.assign (layers, gated ? GatingMode::gated : GatingMode::none);
        gating.secondaries.assign (layers, sigmoid);
        return gating;
    }

    const auto& mode = layer.at ("gating_mode");
    if (mode.is_string())
    {
        gating.modes.assign (layers, gatingModeNamed (mode.get<std::string>()));
        const auto secondary = hasSecondary ? activations::parseActivationConfig (layer.at ("secondary_activation")) : sigmoid;
        gating.secondaries.assign (layers, secondary);
        return gating;
    }

    // get_ref throws the JSON library's type error when gating_mode is neither a string nor an
    // array.
    const auto& modes = mode.get_ref<const nlohmann::json::array_t&>();
    // A non-array secondary_activation is shared by every gated or blended layer; an array is
    // indexed by layer.
    const auto* secondaryList = hasSecondary && layer.at ("secondary_activation").is_array() ? &layer.at ("secondary_activation") : nullptr;
    for (size_t k = 0; k < modes.size(); ++k)
    {
        const auto layerMode = gatingModeNamed (modes[k].get<std::string>());
        gating.modes.push_back (layerMode);
        // A gated layer in a file with no secondary_activation key also lands here and gets
        // sigmoid.
        if (layerMode == GatingMode::none || ! hasSecondary)
            gating.secondaries.push_back (sigmoid); // a placeholder for ungated layers
        else if (secondaryList == nullptr)
            gating.secondaries.push_back (activations::parseActivationConfig (layer.at ("secondary_activation")));
        else if (secondaryList->size() < k + 1)
            throw std::runtime_error (arrayLabel (index) + ": secondary_activation array size must be at least " + std::to_string (k + 1));
        else
            gating.secondaries.push_back (activations::parseActivationConfig ((*secondaryList)[k]));
    }
    // The length checks come after the loop, so a bad mode name at any index is reported before a
    // count mismatch.
    if (modes.size() != layers)
        throw std::runtime_error (arrayLabel (index) + ": gating_mode array size (" + std::to_string (modes.size()) + ") must match dilations size ("
                                  + std::to_string (layers) + ")");
    if (secondaryList != nullptr && secondaryList->size() != layers)
        throw std::runtime_error (arrayLabel (index) + ": secondary_activation array size (" + std::to_string (secondaryList->size())
                                  + ") must match dilations size (" + std::to_string (layers) + ")");
    return gating;
}

// Absent or false means an inactive FiLM; an object enables it unless its own active key says
// otherwise, with shift on and one group by default.
FiLMParams parseFilm (const nlohmann::json& layer, const char* key)
{
    if (! layer.contains (key))
        return {};
    const auto& json = layer.at (key);
    if (json.is_boolean() && ! json.get<bool>())
        return {};
    // Anything but an object (true included) raises the JSON library's type error here.
    FiLMParams film;
    film.active = json.value ("active", true);
    film.shift = json.value ("shift", true);
    film.groups = json.value ("groups", 1);
    return film;
}

// Without head_1x1 the entry is inactive, with out_channels set to channels; when the key is
// present, active, out_channels and groups are all required.
Head1x1Params parseHead1x1 (const nlohmann::json& layer, int channels)
{
    if (! layer.contains ("head_1x1"))
        return { false, channels, 1 };
    const auto& json = layer.at ("head_1x1");
    const std::string owner = "WaveNet head_1x1";
    return { config::required (json, "active", owner).get<bool>(), config::requiredInt (json, "out_channels", owner),
             config::requiredInt (json, "groups", owner) };
}
} // namespace

LayerArrayParams::LayerArrayParams (int inputSize, int conditionSize, int headSize, int channelCount, int bottleneckSize, int kernelSize,
                                    std::vector<int> dilationList, std::vector<ActivationConfig> activationConfigs,
                                    std::vector<GatingMode> gatingModes, bool headBias, int groupsInput, int groupsInputMixin,
                                    int groups1x1, Head1x1Params head, std::vector<ActivationConfig> secondaryActivationConfigs,
                                    std::vector<FiLMParams> filmList)
    : input_size (inputSize), condition_size (conditionSize), head_size (headSize), channels (channelCount),
      bottleneck (bottleneckSize), kernel_size (kernelSize), dilations (std::move (dilationList)),
      activation_configs (std::move (activationConfigs)), gating_modes (std::move (gatingModes)), head_bias (headBias),
      groups_input (groupsInput), groups_input_mixin (groupsInputMixin), groups_1x1 (groups1x1), head1x1 (head),
      secondary_activation_configs (std::move (secondaryActivationConfigs)), films (std::move (filmList))
{
    // Each per-layer list must match dilations in length, so later code can index all of them by
    // layer.
    checkSize (activation_configs.size(), dilations.size(), "activation_configs");
    checkSize (gating_modes.size(), dilations.size(), "gating_modes");
    checkSize (secondary_activation_configs.size(), dilations.size(), "secondary_activation_configs");
    // Pads with inactive FiLMs or cuts to exactly filmPointCount, so every point can be indexed.
    films.resize (filmPointCount);
}

int filmModulatedRows (const LayerArrayParams& p, int layer, FiLMPoint point)
{
    // Gated and blended layers carry a primary half and a gate half, which doubles the rows; for
    // example, bottleneck 8 gives 16 rows when gated and 8 with mode none.
    const int zRows = (p.gating_modes[(size_t) layer] == GatingMode::none ? 1 : 2) * p.bottleneck;
    switch (point)
    {
        case convPreFilm: return p.channels;
        case convPostFilm: return zRows;
        case inputMixinPreFilm: return p.condition_size;
        case inputMixinPostFilm: return zRows;
        case activationPreFilm: return zRows;
        case activationPostFilm: return p.bottleneck;
        case oneByOnePostFilm: return p.channels;
        case head1x1PostFilm: return p.head1x1.out_channels;
        // filmPointCount or any out-of-range value yields 0 rows.
        default: return 0;
    }
}

LayerArrayParams parseLayerArrayParams (const nlohmann::json& layer, int index)
{
    const int channels = config::requiredInt (layer, "channels", kOwner);
    auto dilations = config::requiredInts (layer, "dilations", kOwner);
    auto activationConfigs = parseActivations (layer, dilations.size(), index);
    auto gating = parseGating (layer, dilations.size(), index);
    const bool headBias = config::required (layer, "head_bias", kOwner).get<bool>();

    // Always eight entries, one per key in kFilmKeys order, with absent ones inactive.
    std::vector<FiLMParams> films;
    for (const auto* key : kFilmKeys)
        films.push_back (parseFilm (layer, key));

    // bottleneck falls back to channels and each group count falls back to 1; the other sizes are
    // required keys.
    return LayerArrayParams (config::requiredInt (layer, "input_size", kOwner), config::requiredInt (layer, "condition_size", kOwner),
                             config::requiredInt (layer, "head_size", kOwner), channels, config::intOr (layer, "bottleneck", channels),
                             config::requiredInt (layer, "kernel_size", kOwner), std::move (dilations), std::move (activationConfigs),
                             std::move (gating.modes), headBias, config::intOr (layer, "groups_input", 1),
                             config::intOr (layer, "groups_input_mixin", 1), config::intOr (layer, "groups_1x1", 1),
                             parseHead1x1 (layer, channels), std::move (gating.secondaries), std::move (films));
}
} // namespace nam::wavenet
