// The trainer's gradients against an independent truth: PyTorch's autograd on the same WaveNet,
// written layer for layer in tests/training/torch_wavenet.py. Skipped where Debian's python3-torch
// is not installed (the test set-up installs it); the finite-difference test covers that case.

#include <fstream>
#include <iostream>
#include <random>

#include <gtest/gtest.h>

#include "support/RenderToolRun.h"
#include "support/TemporaryFolder.h"
#include "training/WaveNetGradient.h"

using namespace rigforge;
using namespace rigforge::training;

namespace
{
// The interpreter is named by absolute path, so both the torch probe and the gradient check run
// the same python3.
constexpr const char* kPython = "/usr/bin/python3";

// Runs python with a one-line import and treats any nonzero exit code as torch being unavailable,
// which makes the test skip instead of fail.
bool torchInstalled()
{
    return test::runTool (kPython, { "-c", "import torch" }).exitCode == 0;
}

// Writes one JSON object per array, in the shape's order, using the snake_case field names carried
// in the case file alongside the weights.
nlohmann::json arraysOf (const WaveNetShape& shape)
{
    auto arrays = nlohmann::json::array();
    for (const auto& a : shape.arrays)
        arrays.push_back ({ { "input_size", a.inputSize }, { "channels", a.channels }, { "head_size", a.headSize },
                            { "kernel_size", a.kernelSize }, { "dilations", a.dilations }, { "head_bias", a.headBias } });
    return arrays;
}

template <typename Scalar>
std::vector<Scalar> gradientOf (const WaveNetShape& shape, const std::vector<double>& weights, const std::vector<double>& input,
                                const std::vector<double>& outputWeights)
{
    // Converts the double values to Scalar first, so the float gradient comes from the very same
    // random draws, only rounded to float.
    const std::vector<Scalar> w (weights.begin(), weights.end()), x (input.begin(), input.end()), o (outputWeights.begin(), outputWeights.end());
    WaveNetGradient<Scalar> net (shape);
    net.setWeights (w.data());
    net.forward (x.data(), (int) x.size());
    // The buffer must start at zero because backward adds into the gradient it is given rather
    // than overwriting it.
    std::vector<Scalar> gradient (net.parameterCount(), Scalar (0));
    net.backward (o.data(), gradient.data());
    return gradient;
}

TEST (TorchGradientTest, RandomSmallWaveNetsAgreeWithAutogradWeightForWeight)
{
    if (! torchInstalled())
        GTEST_SKIP() << "Debian's python3-torch is not installed";
    // Three two-array nets with different channels, dilations and kernel sizes, plus one
    // single-array net with kernel 4 and dilations that are not in increasing order.
    const std::vector<WaveNetShape> shapes { WaveNetShape::twoArrays (4, { 1, 2, 4 }, 3), WaveNetShape::twoArrays (8, { 1, 3, 9 }, 2),
                                             WaveNetShape::twoArrays (16, { 1, 2 }, 3),
                                             WaveNetShape { { { 1, 6, 1, 4, { 2, 1, 5 }, true } } } };
    test::TemporaryFolder folder;
    // A fixed seed makes every case repeat exactly from run to run.
    std::mt19937 generator (77);
    std::normal_distribution<double> normal (0.0, 0.4);
    for (std::size_t s = 0; s < shapes.size(); ++s)
    {
        SCOPED_TRACE (s);
        const auto& shape = shapes[s];
        // An input of receptive field + 300 samples gives 301 outputs (length − receptiveField +
        // 1), one for each output weight.
        std::vector<double> weights (shape.parameterCount()), input ((std::size_t) shape.receptiveField() + 300), outputWeights (301);
        // Weights, input and output weights are drawn in that order from one generator, so each
        // shape's values depend on every shape before it.
        for (auto* values : { &weights, &input, &outputWeights })
            for (auto& v : *values)
                v = normal (generator);

        // Both precisions go into the same case file, so the script can compare each of them
        // against autograd.
        const nlohmann::json testCase = { { "arrays", arraysOf (shape) },
                                          { "weights", weights },
                                          { "input", input },
                                          { "output_weights", outputWeights },
                                          { "gradient_double", gradientOf<double> (shape, weights, input, outputWeights) },
                                          { "gradient_float", gradientOf<float> (shape, weights, input, outputWeights) } };
        // Each shape rewrites the same case.json, and the script reads it before the next shape
        // overwrites it.
        const auto file = folder.file ("case.json");
        // The temporary stream is flushed and closed at the end of this statement, before the
        // script is launched.
        std::ofstream (file.getFullPathName().toStdString()) << testCase.dump();
        const auto script = juce::File (RIGFORGE_SOURCE_DIR).getChildFile ("tests/training/torch_gradient_check.py");
        const auto run = test::runTool (kPython, { script.getFullPathName(), file.getFullPathName() });
        EXPECT_EQ (run.exitCode, 0) << run.output;
        // A zero exit code is not enough: the output must also contain the agreement phrase, so a
        // script that exits early without comparing still fails.
        EXPECT_NE (run.output.find ("agree with torch"), std::string::npos) << run.output;
        std::cout << run.output;
    }
}
} // namespace
