/*
 * Checks the ConvNet loader and model against a double-precision reference written out from the
 * layer definition. The reference walks the flat weight list in the order the model file stores
 * it, so matching outputs confirm both the arithmetic and the weight layout. Runs cover batch
 * normalisation, uneven and oversized blocks, and a reset between runs, with prewarm silence
 * reproduced as 8 leading zeros. A table of configs and weight counts pins the exact text of each
 * loader error.
 */
#include <cmath>

#include <gtest/gtest.h>

#include "nam/ModelTestSupport.h"
#include "nam/loader/ModelLoader.h"

using namespace rigforge::test;

namespace
{
nlohmann::json convNetConfig (bool batchnorm, const char* activation = "Tanh")
{
    return { { "channels", 4 }, { "dilations", { 1, 2, 4 } }, { "batchnorm", batchnorm }, { "activation", activation } };
}

/** The ConvNet written out from its definition in double: blocks of kernel 2, then the head. */
std::vector<double> referenceConvNet (const std::vector<float>& w, bool batchnorm, const std::vector<double>& input,
                                      double (*activation) (double))
{
    const int channels = 4;
    const int dilations[] = { 1, 2, 4 };
    std::vector<std::vector<double>> x { input };
    size_t k = 0;
    for (const int d : dilations)
    {
        // The first block reads the single input channel, and each later block reads the 4
        // channels of the block before it.
        const int in = (int) x.size();
        std::vector<std::vector<double>> y ((size_t) channels, std::vector<double> (input.size(), 0.0));
        for (int o = 0; o < channels; ++o)
            for (int i = 0; i < in; ++i)
                for (int tap = 0; tap < 2; ++tap, ++k)
                    for (size_t t = 0; t < input.size(); ++t)
                    {
                        // Tap 0 reads d samples back and tap 1 reads the current sample, and
                        // sources before the start count as zero. With d = 2 and t = 5, tap 0
                        // reads sample 3.
                        const long source = (long) t - d * (1 - tap);
                        if (source >= 0)
                            y[(size_t) o][t] += w[k] * x[(size_t) i][(size_t) source];
                    }
        // Without batchnorm, each output channel has a bias after the convolution weights. The
        // blocks are then 8 + 4, 32 + 4 and 32 + 4, which with the head's 5 makes 89.
        if (! batchnorm)
        {
            for (int o = 0; o < channels; ++o, ++k)
                for (auto& v : y[(size_t) o])
                    v += w[k];
        }
        else
        {
            // With batchnorm, the block's 17 values are 4 means, 4 variances, 4 weights, 4 biases
            // and one epsilon shared by all channels.
            const size_t mean = k, variance = k + 4, weight = k + 8, bias = k + 12;
            const double epsilon = w[k + 16];
            for (size_t o = 0; o < 4; ++o)
                for (auto& v : y[o])
                    v = (v - w[mean + o]) / std::sqrt (w[variance + o] + epsilon) * w[weight + o] + w[bias + o];
            k += 17;
        }
        for (auto& row : y)
            for (auto& v : row)
                v = activation (v);
        x = y;
    }
    // The head has 4 channel weights, then its bias at k + 4, which each output starts from.
    std::vector<double> out (input.size(), w[k + 4]);
    for (size_t t = 0; t < input.size(); ++t)
        for (size_t c = 0; c < 4; ++c)
            out[t] += w[k + c] * x[c][t];
    return out;
}

std::vector<float> batchnormWeights()
{
    // Variances must be positive: 3 blocks of (conv, mean 4, variance 4, weight 4, bias 4, epsilon).
    auto weights = distinctWeights (8 + 17 + 32 + 17 + 32 + 17 + 5, 0.2f);
    // 8, 57 and 106 are where each block's normalisation values begin, right after its convolution
    // weights.
    for (const size_t block : { (size_t) 8, (size_t) 8 + 17 + 32, (size_t) 8 + 17 + 32 + 17 + 32 })
    {
        for (size_t i = 0; i < 4; ++i)
            weights[block + 4 + i] = 0.5f + 0.1f * (float) i;
        weights[block + 16] = 1e-5f;
    }
    return weights;
}

std::unique_ptr<nam::DSP> load (const nlohmann::json& config, const std::vector<float>& weights)
{
    nam::ModelRecord record;
    return nam::loadModelFromJson (modelDocument ("ConvNet", config, weights), record);
}

double tanhOf (double v) { return std::tanh (v); }
double reluOf (double v) { return v > 0 ? v : 0.0; }

TEST (ConvNet, WithBatchNormalisationMatchesItsDefinition)
{
    const auto weights = batchnormWeights();
    auto model = load (convNetConfig (true, "ReLU"), weights);
    model->reset (48000.0, 16);

    // Prewarming fed silence, which leaves no trace beyond the receptive field.
    const auto input = testSignal (100);
    // Kernel 2 with dilations 1, 2 and 4 reaches back 1 + 2 + 4 = 7 samples, or 8 with the current
    // one. That gives the 8 zeros here and the offset of 8 in the comparison.
    std::vector<double> padded (8, 0.0);
    padded.insert (padded.end(), input.begin(), input.end());
    const auto reference = referenceConvNet (weights, true, padded, reluOf);
    // None of these block sizes exceeds the 16 given to reset.
    const auto output = runMono (*model, input, { 16, 5, 1, 11 });
    for (size_t t = 0; t < input.size(); ++t)
        ASSERT_NEAR (output[t], reference[t + 8], 1e-4) << t;
}

TEST (ConvNet, WithoutBatchNormalisationAndVaryingBlocks)
{
    const auto weights = distinctWeights (89, 0.2f);
    auto model = load (convNetConfig (false), weights);
    model->reset (48000.0, 32);
    const auto input = testSignal (300);
    std::vector<double> padded (8, 0.0);
    padded.insert (padded.end(), input.begin(), input.end());
    const auto reference = referenceConvNet (weights, false, padded, tanhOf);

    const auto inBlocks = runMono (*model, input, { 32, 1, 7, 32, 19 });
    // The reset before the second run makes both runs start from the same prewarmed state, so the
    // block-by-block and one-piece outputs must agree within 1e-6.
    model->reset (48000.0, 32);
    const auto whole = runMono (*model, input, { 32 });
    for (size_t t = 0; t < input.size(); ++t)
    {
        ASSERT_NEAR (inBlocks[t], reference[t + 8], 1e-4) << t;
        ASSERT_NEAR (inBlocks[t], whole[t], 1e-6) << t;
    }
    EXPECT_EQ (model->prewarmSamples(), 8);
}

TEST (ConvNet, BlocksLongerThanTheBufferAreServedInPieces)
{
    const auto weights = distinctWeights (89, 0.2f);
    auto model = load (convNetConfig (false), weights);
    // A 50-sample block against a buffer of 8 must give the same output as blocks of 8.
    model->reset (48000.0, 8);
    const auto input = testSignal (50);
    const auto oversized = runMono (*model, input, { 50 });
    model->reset (48000.0, 8);
    const auto fitting = runMono (*model, input, { 8 });
    for (size_t t = 0; t < input.size(); ++t)
        ASSERT_NEAR (oversized[t], fitting[t], 1e-6);
}

// Each case loads the config with that many weights, and the error text, or no error, must match
// exactly, JSON type errors included.
TEST (ConvNet, WeightCountsAndConfigErrors)
{
    struct Case
    {
        const char* what;
        nlohmann::json config;
        size_t weights;
        std::string message; // empty: loads
    };
    auto with = [] (nlohmann::json config, const char* key, nlohmann::json value)
    {
        config[key] = std::move (value);
        return config;
    };
    // One weight over or under 89 fails either way, with different messages. Groups of 3 fail
    // because the first block has one input channel, and out_channels 0 reaches the DSP's channel
    // check. The long case uses 65 one-channel blocks of 3 weights plus a 2-weight head, and
    // reaches back 1 + 65·65536 = 4259841 samples.
    const Case cases[] = {
        { "exact", convNetConfig (false), 89, "" },
        { "exact with batchnorm", convNetConfig (true), 8 + 17 + 32 + 17 + 32 + 17 + 5, "" },
        { "one too many", convNetConfig (false), 90, "Didn't touch all the weights when initializing ConvNet" },
        { "one too few", convNetConfig (false), 88, "ConvNet needs 89 weights, but the model file provides 88" },
        { "batchnorm as 0", with (convNetConfig (false), "batchnorm", 0), 89,
          "[json.exception.type_error.302] type must be boolean, but is number" },
        { "no channels key", [] { auto c = convNetConfig (false); c.erase ("channels"); return c; }(), 89,
          "ConvNet config is missing \"channels\"" },
        { "groups", with (convNetConfig (false), "groups", 3), 89, "in_channels (1) must be divisible by numGroups (3)" },
        { "no outputs", with (convNetConfig (false), "out_channels", 0), 89, "Channel counts must be positive" },
        { "unknown activation", convNetConfig (false, "Tanhh"), 89, "Unknown activation type: Tanhh" },
        { "no dilations", with (convNetConfig (false), "dilations", nlohmann::json::array()), 89,
          "ConvNet config: \"dilations\" must name at least one block" },
        { "zero dilation", with (convNetConfig (false), "dilations", { 1, 0 }), 89,
          "ConvNet config: \"dilations\" is 0, but must be between 1 and 65536" },
        { "receptive field too long", { { "channels", 1 }, { "dilations", std::vector<int> (65, 65536) }, { "batchnorm", false }, { "activation", "Tanh" } },
          65 * 3 + 2, "ConvNet receptive field of 4259841 samples is too long (at most 4194304)" },
        { "prelu too few slopes", with (convNetConfig (false), "activation", { { "type", "PReLU" }, { "negative_slopes", { 0.1, 0.2 } } }), 89,
          "PReLU has 2 negative slopes, but is applied to 4 channels" },
    };
    for (const auto& c : cases)
    {
        std::string error;
        try
        {
            // The loaded model is dropped; only whether and how loading throws matters.
            load (c.config, distinctWeights (c.weights, 0.1f));
        }
        catch (const std::exception& e)
        {
            error = e.what();
        }
        EXPECT_EQ (error, c.message) << c.what;
    }
}
} // namespace
