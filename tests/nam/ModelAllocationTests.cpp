// The audio thread's calls into every architecture allocate nothing.

#include <Eigen/Dense>
#include <gtest/gtest.h>

#include "nam/ModelTestSupport.h"
#include "nam/loader/ModelLoader.h"
#include "support/AllocationCounter.h"

using namespace rigforge::test;

namespace
{
// One model to test: a label for failure messages and its full model document.
struct ArchitectureCase
{
    const char* name;
    nlohmann::json document;
};

// Builds a WaveNet, an LSTM and a ConvNet whose weight counts match their configs, so each one
// loads without error.
std::vector<ArchitectureCase> everyArchitecture()
{
    const nlohmann::json lstm = { { "num_layers", 2 }, { "input_size", 1 }, { "hidden_size", 4 } };
    const nlohmann::json convNet = { { "channels", 4 }, { "dilations", { 1, 2, 4 } }, { "batchnorm", true },
                                     { "activation", { { "type", "PReLU" }, { "negative_slopes", { 0.1, 0.2, 0.3, 0.4 } } } } };
    // With batchnorm, each block has its convolution weights (8 for the first block, which has one
    // input, and 32 after it), then 17 normalisation values. The head adds 5.
    auto convNetWeights = distinctWeights (8 + 17 + 32 + 17 + 32 + 17 + 5, 0.1f);
    // 12, 61 and 110 are the first variance index of each block: 8 convolution weights plus 4
    // means give 12, then each later block adds 17 + 32 = 49.
    for (const size_t varianceStart : { (size_t) 12, (size_t) 61, (size_t) 110 })
        for (size_t i = 0; i < 5; ++i)
            convNetWeights[varianceStart + i] = 0.5f; // positive variances (and a positive epsilon in the 5th place is harmless)
    nlohmann::json waveNetArray = { { "input_size", 1 }, { "condition_size", 2 }, { "channels", 4 }, { "bottleneck", 2 }, { "head_size", 1 },
                                    { "kernel_size", 3 }, { "dilations", { 1, 4, 16 } }, { "activation", "Tanh" }, { "head_bias", true },
                                    { "gating_mode", { "gated", "blended", "none" } },
                                    { "head_1x1", { { "active", true }, { "out_channels", 2 }, { "groups", 2 } } },
                                    { "conv_pre_film", nlohmann::json::object() }, { "activation_post_film", { { "shift", false } } },
                                    { "head1x1_post_film", nlohmann::json::object() } };
    nlohmann::json waveNet = { { "layers", { waveNetArray } }, { "head", nullptr }, { "head_scale", 1.0 },
                               { "condition_dsp", modelDocument ("LSTM", { { "num_layers", 1 }, { "input_size", 1 }, { "hidden_size", 2 }, { "out_channels", 2 } },
                                                                 distinctWeights (24 + 8 + 4 + 6, 0.1f)) } };
    // Rechannel 4; per layer: conv, mixin, 1x1, head 1x1 and three FiLMs; head rechannel 2 + 1; head scale.
    const size_t waveNetWeights = 4 + (4 * 4 * 3 + 4 + 2 * 4 + 2 * 4 + 4 + 2 + 2 + 2 * 8 + 8 + 2 * 2 + 2 + 2 * 4 + 4) * 2
                                  + (4 * 2 * 3 + 2 + 2 * 2 + 2 * 4 + 4 + 2 + 2 + 2 * 8 + 8 + 2 * 2 + 2 + 2 * 4 + 4) + 2 + 1 + 1;
    // The LSTM count is two layers of 4·4·(inputs + 4) + 16 + 8, with 1 then 4 inputs, plus a head
    // of 5.
    return {
        { "WaveNet", modelDocument ("WaveNet", waveNet, distinctWeights (waveNetWeights, 0.1f)) },
        { "LSTM", modelDocument ("LSTM", lstm, distinctWeights (4 * 4 * 5 + 16 + 8 + 4 * 4 * 8 + 16 + 8 + 5, 0.1f)) },
        { "ConvNet", modelDocument ("ConvNet", convNet, convNetWeights) },
    };
}

// Without this check, a zero count in the next test could simply mean the counter misses Eigen's
// heap allocations.
TEST (ModelAllocation, TheCounterSeesEigenAllocations)
{
    ScopedAllocationCount allocations;
    Eigen::MatrixXf matrix (64, 64);
    matrix.setZero();
    EXPECT_GT (allocations.count(), 0u);
}

TEST (ModelAllocation, ProcessAllocatesNothing)
{
    for (const auto& c : everyArchitecture())
    {
        nam::ModelRecord record;
        auto model = nam::loadModelFromJson (c.document, record);
        const int maxBlock = 128;
        // reset and its prewarm run before counting starts, so only the process calls are
        // measured.
        model->reset (48000.0, maxBlock);

        const auto input = testSignal (4000);
        std::vector<double> output (input.size());
        // An uneven cycle of sizes, none above maxBlock, including single samples.
        const int sizes[] = { 128, 1, 37, 128, 64, 5 };
        size_t start = 0;
        ScopedAllocationCount allocations;
        // The loop stops once a full 128-sample block would pass the end of the signal, so no
        // block reads or writes beyond it.
        for (int i = 0; start + maxBlock <= input.size(); ++i)
        {
            const int n = sizes[i % 6];
            double* in[] = { const_cast<double*> (input.data() + start) };
            double* out[] = { output.data() + start };
            model->process (in, out, n);
            start += (size_t) n;
        }
        // Any allocation in any call for this architecture fails the test, which is labelled with
        // c.name.
        EXPECT_EQ (allocations.count(), 0u) << c.name;
    }
}
} // namespace
