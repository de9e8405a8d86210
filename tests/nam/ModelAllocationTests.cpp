// The audio thread's calls into every architecture allocate nothing.

#include <Eigen/Dense>
#include <gtest/gtest.h>

#include "nam/ModelTestSupport.h"
#include "nam/loader/ModelLoader.h"
#include "support/AllocationCounter.h"

using namespace rigforge::test;

namespace
{
struct ArchitectureCase
{
    const char* name;
    nlohmann::json document;
};

std::vector<ArchitectureCase> everyArchitecture()
{
    const nlohmann::json lstm = { { "num_layers", 2 }, { "input_size", 1 }, { "hidden_size", 4 } };
    const nlohmann::json convNet = { { "channels", 4 }, { "dilations", { 1, 2, 4 } }, { "batchnorm", true },
                                     { "activation", { { "type", "PReLU" }, { "negative_slopes", { 0.1, 0.2, 0.3, 0.4 } } } } };
    auto convNetWeights = distinctWeights (8 + 17 + 32 + 17 + 32 + 17 + 5, 0.1f);
    for (const size_t varianceStart : { (size_t) 12, (size_t) 61, (size_t) 110 })
        for (size_t i = 0; i < 5; ++i)
            convNetWeights[varianceStart + i] = 0.5f; // positive variances (and a positive epsilon in the 5th place is harmless)
    return {
        { "LSTM", modelDocument ("LSTM", lstm, distinctWeights (4 * 4 * 5 + 16 + 8 + 4 * 4 * 8 + 16 + 8 + 5, 0.1f)) },
        { "ConvNet", modelDocument ("ConvNet", convNet, convNetWeights) },
    };
}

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
        model->reset (48000.0, maxBlock);

        const auto input = testSignal (4000);
        std::vector<double> output (input.size());
        const int sizes[] = { 128, 1, 37, 128, 64, 5 };
        size_t start = 0;
        ScopedAllocationCount allocations;
        for (int i = 0; start + maxBlock <= input.size(); ++i)
        {
            const int n = sizes[i % 6];
            double* in[] = { const_cast<double*> (input.data() + start) };
            double* out[] = { output.data() + start };
            model->process (in, out, n);
            start += (size_t) n;
        }
        EXPECT_EQ (allocations.count(), 0u) << c.name;
    }
}
} // namespace
