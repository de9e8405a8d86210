/*
 * Checks the WaveNet model built by the JSON model loader against ReferenceWaveNet, which reads
 * the same config and weight list on its own. The helpers build layer-array configs, size the
 * weight list, load the model, and run it over every input channel in blocks.
 * expectMatchesReference ties these together: one weight list feeds both sides, and every channel
 * and frame is compared within a tolerance. The tests cover gating modes, FiLMs, head 1x1 and
 * bottleneck, a condition model, weight order and head scale, prewarm counts, and output that does
 * not change with block size.
 */
#include <gtest/gtest.h>

#include "nam/ModelTestSupport.h"
#include "nam/loader/ModelLoader.h"
#include "nam/wavenet/WaveNet.h"
#include "nam/wavenet/ReferenceWaveNet.h"

using namespace rigforge::test;

namespace
{
// A Tanh array with no head bias. Tests that need other values overwrite keys on the returned
// object before building the config.
nlohmann::json layerArray (int input, int condition, int channels, int headSize, int kernel, std::vector<int> dilations)
{
    return { { "input_size", input }, { "condition_size", condition }, { "channels", channels }, { "head_size", headSize },
             { "kernel_size", kernel }, { "dilations", dilations }, { "activation", "Tanh" }, { "head_bias", false } };
}

nlohmann::json waveNetConfig (std::vector<nlohmann::json> arrays, int inChannels = 1)
{
    return { { "layers", arrays }, { "head", nullptr }, { "head_scale", 0.02 }, { "in_channels", inChannels } };
}

/** The length of the weight list for a config. Only used to size the list: the reference reads
    the list independently and fails unless it uses up exactly every weight. */
size_t weightCountOf (const nlohmann::json& config)
{
    // Starts at 1 for the head scale. The weight-order test shows the head scale is the last
    // weight and adds the same +1 to its expected count.
    long long total = 1;
    for (size_t a = 0; a < config.at ("layers").size(); ++a)
        total += nam::wavenet::LayerArray::weightCount (nam::wavenet::parseLayerArrayParams (config.at ("layers")[a], (int) a));
    return (size_t) total;
}

std::unique_ptr<nam::DSP> load (const nlohmann::json& config, const std::vector<float>& weights)
{
    nam::ModelRecord record;
    return nam::loadModelFromJson (modelDocument ("WaveNet", config, weights), record);
}

Signal monoSignal (int length) { return { testSignal (length) }; }

/** Runs the model from silence (histories cleared) in blocks, over every input channel. */
Signal runFromSilence (nam::DSP& model, const Signal& input, const std::vector<int>& blocks, int maxBlock = 64)
{
    // Set before any processing. The default of 64 equals the largest block in
    // expectMatchesReference's cycle.
    model.setMaxBufferSize (maxBlock);
    const size_t length = input[0].size();
    // One row per model output channel, each as long as the input.
    Signal output ((size_t) model.outChannels(), std::vector<double> (length));
    size_t start = 0;
    // Block sizes are taken cyclically, and the last block is cut to what remains. For 150 frames
    // and {64, 13, 1, 40}: 64, 13, 1, 40 (118 so far), then min(64, 32) = 32, ending at 150.
    for (size_t i = 0; start < length; ++i)
    {
        const int n = (int) std::min<size_t> ((size_t) blocks[i % blocks.size()], length - start);
        std::vector<double*> in, out;
        for (auto& channel : input)
            in.push_back (const_cast<double*> (channel.data() + start));
        for (auto& channel : output)
            out.push_back (channel.data() + start);
        model.process (in.data(), out.data(), n);
        start += (size_t) n;
    }
    return output;
}

void expectMatchesReference (const nlohmann::json& config, const Signal& input, const Signal& condition, double tolerance = 2e-5)
{
    // The same list goes to both the loaded model and the reference, so any disagreement comes
    // from how each reads or computes with it.
    const auto weights = distinctWeights (weightCountOf (config), 0.15f);
    auto model = load (config, weights);
    const auto expected = ReferenceWaveNet (config, weights).run (input, condition);
    // Uneven blocks, including a single-frame block, are used so the model's histories must carry
    // across block boundaries to match the reference's one-pass run.
    const auto actual = runFromSilence (*model, input, { 64, 13, 1, 40 });
    ASSERT_EQ (actual.size(), expected.size());
    for (size_t c = 0; c < expected.size(); ++c)
        for (size_t t = 0; t < expected[c].size(); ++t)
            ASSERT_NEAR (actual[c][t], expected[c][t], tolerance) << "channel " << c << ", frame " << t;
}

TEST (WaveNet, SmallGatedModelMatchesItsDefinition)
{
    auto array = layerArray (1, 1, 3, 2, 2, { 1, 2 });
    array["gated"] = true;
    const auto input = monoSignal (150);
    // The input doubles as the condition because condition_size is 1 and no condition model is
    // set.
    expectMatchesReference (waveNetConfig ({ array }), input, input);
}

TEST (WaveNet, BlendedLayersWithPerLayerModesAndActivations)
{
    auto array = layerArray (1, 1, 4, 1, 3, { 1, 3, 2 });
    // The per-layer lists have one entry per dilation: three dilations, three modes, three
    // activations.
    array["gating_mode"] = { "blended", "none", "gated" };
    array["activation"] = { "Tanh", "ReLU", "Softsign" };
    array["secondary_activation"] = { "Sigmoid", "Tanh", "Hardtanh" };
    const auto input = monoSignal (150);
    expectMatchesReference (waveNetConfig ({ array }), input, input);
}

TEST (WaveNet, FiLMsWithAndWithoutShiftGrouped)
{
    // Two input channels so that the condition (the input) has two rows and the FiLMs can be grouped.
    auto array = layerArray (2, 2, 4, 2, 2, { 1, 2 });
    array["gating_mode"] = "gated";
    array["head_1x1"] = { { "active", true }, { "out_channels", 2 }, { "groups", 2 } };
    array["conv_pre_film"] = { { "shift", false } };
    array["conv_post_film"] = { { "groups", 2 } };
    array["input_mixin_pre_film"] = { { "shift", true }, { "groups", 2 } };
    array["input_mixin_post_film"] = nlohmann::json::object();
    array["activation_pre_film"] = { { "shift", false }, { "groups", 2 } };
    array["activation_post_film"] = { { "active", true } };
    array["1x1_post_film"] = { { "groups", 2 }, { "shift", false } };
    array["head1x1_post_film"] = nlohmann::json::object();
    array["groups_input"] = 2;
    array["groups_input_mixin"] = 2;
    array["groups_1x1"] = 2;
    const Signal input { testSignal (120, 5), testSignal (120, 9) };
    expectMatchesReference (waveNetConfig ({ array }, 2), input, input);
}

TEST (WaveNet, HeadOneByOneAndBottleneckNarrowerThanChannels)
{
    auto first = layerArray (1, 1, 4, 4, 3, { 1, 3 });
    first["bottleneck"] = 2;
    first["head_1x1"] = { { "active", true }, { "out_channels", 3 }, { "groups", 1 } };
    first["head_size"] = 4;
    auto second = layerArray (4, 1, 4, 1, 2, { 2, 1 });
    second["bottleneck"] = 2;
    second["head_1x1"] = { { "active", true }, { "out_channels", 4 }, { "groups", 1 } };
    second["head_bias"] = true;
    second["activation"] = "Hardtanh";
    const auto input = monoSignal (150);
    expectMatchesReference (waveNetConfig ({ first, second }), input, input);
}

TEST (WaveNet, ConditionModelOutputConditionsTheLayers)
{
    // A pass-through LSTM with two outputs: the condition is the input and a silent row.
    auto array = layerArray (1, 2, 3, 1, 2, { 1, 2 });
    auto config = waveNetConfig ({ array });
    // An LSTM with zero layers and a four-weight list, whose two outputs match this array's
    // condition_size of 2.
    config["condition_dsp"] = modelDocument ("LSTM", { { "num_layers", 0 }, { "input_size", 1 }, { "hidden_size", 1 }, { "out_channels", 2 } },
                                             { 0, 0, 0, 0 });
    const auto input = monoSignal (120);
    const Signal condition { input[0], std::vector<double> (120, 0.0) };
    expectMatchesReference (config, input, condition);

    auto model = load (config, distinctWeights (weightCountOf (config)));
    // 1 + (k-1)·d summed over the layers: with k = 2 and dilations 1 and 2, that is 1 + 1 + 2 = 4.
    EXPECT_EQ (model->prewarmSamples(), 1 + 1 + 2);
}

TEST (WaveNet, WeightOrderCountAndHeadScaleFromTheLastWeight)
{
    // Gated, no head bias, no FiLM, no head 1x1: rechannel, per layer 2·B·C·k + 2·B conv,
    // 2·B·condition mixin, C·B + C 1x1, then head_size·B head rechannel, then the head scale.
    const int c = 3, k = 2, head = 2;
    auto array = layerArray (1, 1, c, head, k, { 1, 2 });
    array["gated"] = true;
    const auto config = waveNetConfig ({ array });
    // With c = 3 and k = 2: 36 + 6 + 6 + 9 + 3 = 60 per layer. The total is then 3 + 2·60 + 2·3 +
    // 1 = 130.
    const size_t perLayer = 2 * c * c * k + 2 * c + 2 * c * 1 + c * c + c;
    EXPECT_EQ (weightCountOf (config), 1 * c + 2 * perLayer + head * c + 1);

    auto weights = distinctWeights (weightCountOf (config), 0.15f);
    // Overwriting the last weight shows the head scale is read from the weights, not from the
    // config's head_scale.
    weights.back() = 0.5f; // the config says 0.02
    auto model = load (config, weights);
    EXPECT_EQ (dynamic_cast<nam::wavenet::WaveNet&> (*model).headScale(), 0.5f);
    const auto input = monoSignal (40);
    // The reference gets the altered list too, so the outputs agree only if both take the scale
    // from the last weight.
    const auto expected = ReferenceWaveNet (config, weights).run (input, input);
    const auto actual = runFromSilence (*model, input, { 64 });
    for (size_t t = 0; t < 40; ++t)
        ASSERT_NEAR (actual[0][t], expected[0][t], 2e-5);
}

TEST (WaveNet, PrewarmCountAndBlockSizeInvariance)
{
    auto array = layerArray (1, 1, 8, 1, 3, { 1, 2, 4, 8 });
    const auto config = waveNetConfig ({ array });
    auto model = load (config, distinctWeights (weightCountOf (config), 0.1f));
    // 1 + (3-1)·(1+2+4+8) = 31.
    EXPECT_EQ (model->prewarmSamples(), 31);

    const auto input = monoSignal (2000);
    // Each run starts with a reset so all four see the same starting state. The runs are: one
    // block size, ragged blocks including single frames, one 2000-frame block beyond the 256
    // maximum, and 1000-frame blocks under a 1024 maximum.
    model->reset (48000.0, 256);
    const auto whole = runMono (*model, input[0], { 256 });
    model->reset (48000.0, 256);
    const auto pieces = runMono (*model, input[0], { 1, 255, 17, 64, 3, 256, 100 });
    model->reset (48000.0, 256);
    const auto oversized = runMono (*model, input[0], { 2000 });
    model->reset (48000.0, 1024); // long blocks run in cache-sized pieces
    const auto large = runMono (*model, input[0], { 1000, 1000 });
    for (size_t t = 0; t < whole.size(); ++t)
    {
        // The same arithmetic up to float rounding in the products.
        const double tolerance = 1e-6 * std::max (1.0, std::abs (whole[t]));
        ASSERT_NEAR (pieces[t], whole[t], tolerance) << t;
        ASSERT_NEAR (oversized[t], whole[t], tolerance) << t;
        ASSERT_NEAR (large[t], whole[t], tolerance) << t;
    }
}
} // namespace
