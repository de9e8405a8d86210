/*
 * Checks the exact message thrown for each invalid WaveNet config, and that valid variants load.
 * Configs come from array and config, then edited changes one field in a copy. loadError sizes the
 * weight vector with LayerArray::weightCount plus one head-scale weight, so only the config can
 * cause a failure unless a case shifts the count. The last test calls the LayerArrayParams
 * constructor directly with mismatched lists.
 */
#include <gtest/gtest.h>

#include "nam/ModelTestSupport.h"
#include "nam/loader/ModelLoader.h"
#include "nam/wavenet/LayerArray.h"

using namespace rigforge::test;

namespace
{
// A layer array with one condition row, kernel 2, dilations 1 and 2, Tanh and no head bias; only
// the input size, channels and head size vary.
nlohmann::json array (int input, int channels, int headSize)
{
    return { { "input_size", input }, { "condition_size", 1 }, { "channels", channels }, { "head_size", headSize }, { "kernel_size", 2 },
             { "dilations", { 1, 2 } }, { "activation", "Tanh" }, { "head_bias", false } };
}

// The head must be null and head_scale present for a config to load.
nlohmann::json config (std::vector<nlohmann::json> arrays)
{
    return { { "layers", arrays }, { "head", nullptr }, { "head_scale", 0.02 } };
}

size_t weightCountOf (const nlohmann::json& c)
{
    // Starts at 1 for the head-scale weight read after all arrays; parse errors from
    // parseLayerArrayParams propagate to the caller.
    long long total = 1;
    for (size_t a = 0; a < c.at ("layers").size(); ++a)
        total += nam::wavenet::LayerArray::weightCount (nam::wavenet::parseLayerArrayParams (c.at ("layers")[a], (int) a));
    return (size_t) total;
}

std::string loadError (const nlohmann::json& c, long long weightDelta = 0)
{
    // Used when the count cannot be computed because the config fails to parse, so the load still
    // runs and reports that config error.
    size_t count = 64;
    try
    {
        count = std::min<size_t> (weightCountOf (c), 100000); // a huge config is rejected before its weights matter
    }
    catch (const std::exception&)
    {
    }
    try
    {
        nam::ModelRecord record;
        // weightDelta adds or removes weights for the too-many and too-few cases.
        nam::loadModelFromJson (modelDocument ("WaveNet", c, distinctWeights ((size_t) ((long long) count + weightDelta))), record);
    }
    catch (const std::exception& e)
    {
        return e.what();
    }
    // An empty string means the model loaded, which is what the valid cases expect.
    return {};
}

template <typename Edit>
nlohmann::json edited (nlohmann::json c, Edit edit)
{
    edit (c);
    return c;
}

TEST (WaveNetErrors, EveryConstructionCheck)
{
    const auto base = config ({ array (1, 4, 1) });
    struct Case
    {
        const char* what;
        nlohmann::json config;
        long long weightDelta;
        std::string message;
    };
    const std::string rateMismatch = "Condition DSP expected sample rate (48000) doesn't match WaveNet expected sample rate (-1!\n";
    // Messages are compared whole; json library type errors are expected to pass through
    // unchanged, and a FiLM key set to false loads as if absent.
    const Case cases[] = {
        { "valid", base, 0, "" },
        { "one weight too many", base, 1, "Weight mismatch: assigned " + std::to_string (weightCountOf (base)) + " weights, but "
                                                 + std::to_string (weightCountOf (base) + 1) + " were provided." },
        { "one weight too few", base, -1, "Weight mismatch: provided " + std::to_string (weightCountOf (base) - 1)
                                                + " weights, but the model expects more." },
        { "head not null", edited (base, [] (auto& c) { c["head"] = 1; }), 0, "Head not implemented!" },
        { "no arrays", edited (base, [] (auto& c) { c["layers"] = nlohmann::json::array(); }), 0,
          "WaveNet config requires at least one layer array" },
        { "null arrays", edited (base, [] (auto& c) { c["layers"] = nullptr; }), 0, "WaveNet config requires at least one layer array" },
        { "layers not an array", edited (base, [] (auto& c) { c["layers"] = 3; }), 0,
          "[json.exception.type_error.303] incompatible ReferenceType for get_ref, actual type is number" },
        { "no head_scale", edited (base, [] (auto& c) { c.erase ("head_scale"); }), 0, "WaveNet config is missing \"head_scale\"" },
        { "no channels", edited (base, [] (auto& c) { c["layers"][0].erase ("channels"); }), 0,
          "WaveNet layer array config is missing \"channels\"" },
        { "no inputs", edited (base, [] (auto& c) { c["in_channels"] = 0; }), 0, "Channel counts must be positive" },
        { "channels vs head_size", config ({ array (1, 16, 16), array (16, 8, 1) }), 0,
          "channels of layer 1 (8) doesn't match head_size of preceding layer (16!\n" },
        { "activation array size", edited (base, [] (auto& c) { c["layers"][0]["activation"] = { "Tanh" }; }), 0,
          "Layer array 0: activation array size (1) must match dilations size (2)" },
        { "invalid gating mode", edited (base, [] (auto& c) { c["layers"][0]["gating_mode"] = "gate"; }), 0, "Invalid gating_mode: gate" },
        { "gated not boolean", edited (base, [] (auto& c) { c["layers"][0]["gated"] = 1; }), 0,
          "[json.exception.type_error.302] type must be boolean, but is number" },
        { "gating array size", edited (base, [] (auto& c) { c["layers"][0]["gating_mode"] = { "gated" }; }), 0,
          "Layer array 0: gating_mode array size (1) must match dilations size (2)" },
        { "gating array element", edited (base, [] (auto& c) { c["layers"][0]["gating_mode"] = { "gated", 1 }; }), 0,
          "[json.exception.type_error.302] type must be string, but is number" },
        { "secondary array too short", edited (base, [] (auto& c) {
              c["layers"][0]["gating_mode"] = { "none", "gated" };
              c["layers"][0]["secondary_activation"] = { "Sigmoid" };
          }),
          0, "Layer array 0: secondary_activation array size must be at least 2" },
        { "secondary array size", edited (base, [] (auto& c) {
              c["layers"][0]["gating_mode"] = { "gated", "none" };
              c["layers"][0]["secondary_activation"] = { "Sigmoid" };
          }),
          0, "Layer array 0: secondary_activation array size (1) must match dilations size (2)" },
        { "head_bias not boolean", edited (base, [] (auto& c) { c["layers"][0]["head_bias"] = "no"; }), 0,
          "[json.exception.type_error.302] type must be boolean, but is string" },
        { "head 1x1 FiLM without head 1x1", edited (base, [] (auto& c) { c["layers"][0]["head1x1_post_film"] = nlohmann::json::object(); }), 0,
          "Do not use post-head 1x1 FiLM if there is no head 1x1" },
        { "FiLM false is absent", edited (base, [] (auto& c) { c["layers"][0]["conv_post_film"] = false; }), 0, "" },
        { "FiLM true", edited (base, [] (auto& c) { c["layers"][0]["conv_post_film"] = true; }), 0,
          "[json.exception.type_error.306] cannot use value() with boolean" },
        { "gated without bottleneck", edited (base, [] (auto& c) {
              c["layers"][0]["gated"] = true;
              c["layers"][0]["bottleneck"] = 0;
          }),
          0, "GatingActivation: number of input channels must be positive" },
        { "conv groups", edited (base, [] (auto& c) { c["layers"][0]["groups_input"] = 3; }), 0,
          "in_channels (4) must be divisible by numGroups (3)" },
        { "head 1x1 groups", edited (base, [] (auto& c) { c["layers"][0]["head_1x1"] = { { "active", true }, { "out_channels", 3 }, { "groups", 2 } }; }),
          0, "out_channels (3) must be divisible by numGroups (2)" },
        { "head 1x1 incomplete", edited (base, [] (auto& c) { c["layers"][0]["head_1x1"] = { { "active", true } }; }), 0,
          "WaveNet head_1x1 config is missing \"out_channels\"" },
        { "first input_size", config ({ array (2, 4, 1) }), 0, "Layer array 0: input_size (2) must equal in_channels (1)" },
        { "next input_size", config ({ array (1, 4, 4), array (3, 4, 1) }), 0,
          "Layer array 1: input_size (3) must equal the channels of the preceding layer array (4)" },
        { "condition_size", edited (base, [] (auto& c) { c["layers"][0]["condition_size"] = 2; }), 0,
          "Layer array 0: condition_size (2) must equal in_channels (1)" },
        { "head input size", edited (config ({ array (1, 4, 4), array (4, 4, 1) }), [] (auto& c) { c["layers"][1]["bottleneck"] = 2; }), 0,
          "Layer array 1: the head input size (2) must equal the head_size of the preceding layer array (4)" },
        { "empty dilations", edited (base, [] (auto& c) { c["layers"][0]["dilations"] = nlohmann::json::array(); }), 0,
          "Layer array 0: dilations must not be empty" },
        { "zero kernel", edited (base, [] (auto& c) { c["layers"][0]["kernel_size"] = 0; }), 0,
          "Layer array 0: kernel_size is 0, but must be between 1 and 1024" },
        { "negative dilation", edited (base, [] (auto& c) { c["layers"][0]["dilations"] = { 1, -2 }; }), 0,
          "Layer array 0: dilation is -2, but must be between 1 and 65536" },
        { "huge channels", edited (base, [] (auto& c) { c["layers"][0]["channels"] = 1 << 20; }), 0,
          "Layer array 0: channels is 1048576, but must be between 1 and 1024" },
        { "receptive field too long", edited (config ({ array (1, 1, 1) }), [] (auto& c) {
              c["layers"][0]["dilations"] = std::vector<int> (70, 65536);
          }),
          0, "WaveNet receptive field of 4587521 samples is too long (at most 4194304)" },
        { "condition model rate", edited (base, [] (auto& c) {
              // condition_dsp is a complete nested model document; a zero-layer LSTM with hidden
              // size 1 needs one head weight and one bias per output, hence two weights here and
              // four with two outputs.
              auto inner = modelDocument ("LSTM", { { "num_layers", 0 }, { "input_size", 1 }, { "hidden_size", 1 } }, { 0, 0 });
              inner["sample_rate"] = 48000;
              c["condition_dsp"] = inner;
          }),
          0, rateMismatch },
        { "condition model inputs", edited (base, [] (auto& c) {
              c["condition_dsp"] = modelDocument ("LSTM", { { "num_layers", 0 }, { "input_size", 2 }, { "hidden_size", 1 }, { "in_channels", 2 } }, { 0, 0 });
          }),
          0, "input channels of WaveNet (1) don't match input channels of condition DSP (2!\n" },
        { "condition model outputs", edited (base, [] (auto& c) {
              c["condition_dsp"] = modelDocument ("LSTM", { { "num_layers", 0 }, { "input_size", 1 }, { "hidden_size", 1 }, { "out_channels", 2 } },
                                                  { 0, 0, 0, 0 });
          }),
          0, "condition_size of layer 0 (1) doesn't match output channels of condition DSP (2!\n" },
        { "condition model version", edited (base, [] (auto& c) {
              c["condition_dsp"] = modelDocument ("LSTM", { { "num_layers", 0 }, { "input_size", 1 }, { "hidden_size", 1 } }, { 0, 0 }, "0.4.0");
          }),
          0, "Model config is an unsupported version 0.4.0. The earliest supported version is 0.5.0. Try either converting the model to a more "
             "recent version, or update your version of the NAM plugin." },
    };
    // c.what labels any failing case in the test output.
    for (const auto& c : cases)
        EXPECT_EQ (loadError (c.config, c.weightDelta), c.message) << c.what;
}

TEST (WaveNetErrors, LayerArrayParamsListsMustMatch)
{
    using namespace nam::wavenet;
    const auto tanh = nam::activations::ActivationConfig::simple (nam::activations::ActivationType::Tanh);
    try
    {
        // Two dilations but only one activation config, so the constructor must reject the lists
        // before anything else is built.
        LayerArrayParams (1, 1, 1, 2, 2, 2, { 1, 2 }, { tanh }, { GatingMode::none, GatingMode::none }, false, 1, 1, 1, {}, { tanh, tanh }, {});
        ADD_FAILURE();
    }
    catch (const std::invalid_argument& e)
    {
        EXPECT_STREQ (e.what(), "LayerArrayParams: dilations size (2) must match activation_configs size (1)");
    }
}
} // namespace
