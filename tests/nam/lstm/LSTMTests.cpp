/*
 * Checks the LSTM model against ReferenceLstm, a double-precision restatement of one layer with
 * one input and two hidden units plus a linear head. The reference reads the same flat weight
 * vector that is passed to the model, so matching outputs confirm both the equations and the
 * weight layout. The other tests cover the weight count enforced by the JSON loader, a zero-layer
 * model, the prewarm length, state carried across calls and reset, and config error messages.
 */
#include <cmath>

#include <gtest/gtest.h>

#include "nam/ModelTestSupport.h"
#include "nam/loader/ModelLoader.h"
#include "nam/lstm/LSTM.h"

using namespace rigforge::test;

namespace
{
/** One LSTM layer (input 1, hidden 2) and its head, written out from the equations in double. */
struct ReferenceLstm
{
    // Weights are read as an 8×3 gate matrix (columns: input, h[0], h[1]), 8 gate biases, initial
    // h, initial c, two head weights and the head bias: 24 + 8 + 2 + 2 + 2 + 1 = 39 values.
    explicit ReferenceLstm (const std::vector<float>& w)
    {
        size_t k = 0;
        for (int row = 0; row < 8; ++row)
            for (int column = 0; column < 3; ++column)
                weight[row][column] = w[k++];
        for (double& b : bias)
            b = w[k++];
        for (double& v : h)
            v = w[k++];
        for (double& v : c)
            v = w[k++];
        headWeight[0] = w[k++];
        headWeight[1] = w[k++];
        headBias = w[k++];
    }

    // Gate rows 0-1, 2-3, 4-5 and 6-7 play the input, forget, candidate and output roles in the
    // updates below. All gates are computed from the previous h before h or c changes; each call
    // advances the state, so calls must follow sample order.
    double step (double x)
    {
        double gates[8];
        for (int row = 0; row < 8; ++row)
            gates[row] = weight[row][0] * x + weight[row][1] * h[0] + weight[row][2] * h[1] + bias[row];
        auto sigmoid = [] (double v) { return 1.0 / (1.0 + std::exp (-v)); };
        for (int j = 0; j < 2; ++j)
            c[j] = sigmoid (gates[2 + j]) * c[j] + std::tanh (gates[4 + j]) * sigmoid (gates[j]);
        for (int j = 0; j < 2; ++j)
            h[j] = std::tanh (c[j]) * sigmoid (gates[6 + j]);
        return headWeight[0] * h[0] + headWeight[1] * h[1] + headBias;
    }

    double weight[8][3], bias[8], h[2], c[2], headWeight[2], headBias;
};

const nlohmann::json oneLayerConfig = { { "num_layers", 1 }, { "input_size", 1 }, { "hidden_size", 2 } };

std::vector<float> oneLayerWeights()
{
    // Exactly the 39 values the one-layer config needs.
    auto weights = distinctWeights (39, 0.3f);
    return weights;
}

TEST (LSTM, OneLayerMatchesTheEquations)
{
    const auto weights = oneLayerWeights();
    // The first three arguments mirror num_layers, input_size and hidden_size of oneLayerConfig;
    // the sample rate -1.0 is also used in the prewarm test.
    nam::lstm::LSTM model (1, 1, 2, weights, -1.0);
    ReferenceLstm reference (weights);

    const std::vector<double> input { 0.5, -0.25, 1.0, 0.0, -1.0, 0.75 };
    // The block sizes 2, 1 and 3 add up to the six input samples; the reference steps sample by
    // sample, so the model must carry its state across block boundaries to match.
    const auto output = runMono (model, input, { 2, 1, 3 });
    for (size_t t = 0; t < input.size(); ++t)
        EXPECT_NEAR (output[t], reference.step (input[t]), 1e-5) << t;
}

TEST (LSTM, WeightCountsAndExtraWeights)
{
    // 8 × 3 + 8 + 2 + 2 + 2 + 1 = 39; extra weights are ignored, one fewer fails.
    auto weights = oneLayerWeights();
    nam::ModelRecord record;
    EXPECT_NO_THROW (nam::loadModelFromJson (modelDocument ("LSTM", oneLayerConfig, weights), record));
    weights.push_back (7.0f);
    EXPECT_NO_THROW (nam::loadModelFromJson (modelDocument ("LSTM", oneLayerConfig, weights), record));
    // Resizing to 38 drops the extra weight and one needed weight.
    weights.resize (38);
    try
    {
        nam::loadModelFromJson (modelDocument ("LSTM", oneLayerConfig, weights), record);
        // Reached only if loading 38 weights did not throw.
        ADD_FAILURE();
    }
    catch (const std::runtime_error& e)
    {
        EXPECT_STREQ (e.what(), "LSTM needs 39 weights, but the model file provides 38");
    }
}

TEST (LSTM, NoLayersPassesTheInputThrough)
{
    // Two outputs from one input: the second output is silent. The head weights are still read.
    nam::lstm::LSTM model (0, 1, 3, std::vector<float> (3 * 2 + 2, 5.0f), -1.0, 1, 2);
    double in[] = { 0.5, -0.25 };
    double out0[2], out1[2];
    double* inputs[] = { in };
    double* outputs[] = { out0, out1 };
    model.process (inputs, outputs, 2);
    EXPECT_EQ (out0[0], 0.5);
    EXPECT_EQ (out0[1], -0.25);
    // The second output, with no input to pass through, stays at zero.
    EXPECT_EQ (out1[0], 0.0);
    EXPECT_THROW (nam::lstm::LSTM (0, 1, 3, std::vector<float> (7, 5.0f), -1.0, 1, 2), std::runtime_error);
}

TEST (LSTM, PrewarmIsHalfASecondAtTheModelsRate)
{
    const auto weights = oneLayerWeights();
    // Prewarm is half the rate: 48000 gives 24000 and 44100 gives 22050; the -1.0 rate gives 1.
    EXPECT_EQ (nam::lstm::LSTM (1, 1, 2, weights, 48000.0).prewarmSamples(), 24000);
    EXPECT_EQ (nam::lstm::LSTM (1, 1, 2, weights, 44100.0).prewarmSamples(), 22050);
    EXPECT_EQ (nam::lstm::LSTM (1, 1, 2, weights, -1.0).prewarmSamples(), 1);
}

TEST (LSTM, StatesCarryOverAndResetDoesNotClearThem)
{
    const auto weights = oneLayerWeights();
    nam::lstm::LSTM model (1, 1, 2, weights, -1.0);
    ReferenceLstm reference (weights);
    model.reset (48000.0, 64); // prewarms one whole block of silence
    // The reference steps 64 silent samples so it starts from the same state the prewarm left in
    // the model.
    for (int i = 0; i < 64; ++i)
        reference.step (0.0);
    const auto output = runMono (model, { 0.3, 0.3 }, { 1 });
    EXPECT_NEAR (output[0], reference.step (0.3), 1e-5);
    EXPECT_NEAR (output[1], reference.step (0.3), 1e-5);
}

TEST (LSTM, ConfigErrors)
{
    struct Case
    {
        nlohmann::json config;
        std::string message;
    };
    // Cases cover a missing key, a string where a number is needed (the json library message
    // passes through unchanged), zero in_channels, input_size below in_channels and num_layers
    // outside its range.
    const Case cases[] = {
        { { { "input_size", 1 }, { "hidden_size", 2 } }, "LSTM config is missing \"num_layers\"" },
        { { { "num_layers", 1 }, { "input_size", 1 }, { "hidden_size", "2" } }, "[json.exception.type_error.302] type must be number, but is string" },
        { { { "num_layers", 1 }, { "input_size", 1 }, { "hidden_size", 2 }, { "in_channels", 0 } }, "Channel counts must be positive" },
        { { { "num_layers", 1 }, { "input_size", 1 }, { "hidden_size", 2 }, { "in_channels", 2 } },
          "LSTM input_size (1) is smaller than in_channels (2)" },
        { { { "num_layers", -1 }, { "input_size", 1 }, { "hidden_size", 2 } },
          "LSTM config: \"num_layers\" is -1, but must be between 0 and 65536" },
    };
    for (const auto& c : cases)
    {
        nam::ModelRecord record;
        try
        {
            // The weights are the valid 39 for every case, so each failure comes from the config.
            nam::loadModelFromJson (modelDocument ("LSTM", c.config, oneLayerWeights()), record);
            ADD_FAILURE() << c.message;
        }
        catch (const std::exception& e)
        {
            EXPECT_EQ (e.what(), c.message);
        }
    }
}
} // namespace
