/*
 * Convolution and modulation layers are checked against hand-worked numbers and direct sums. Each
 * test sizes a layer, feeds it weights through a WeightReader that reads values in order, sets the
 * maximum block size, and then calls process and reads getOutput. convolveInBlocks splits the
 * frames into blocks, so a Conv1D has to carry its history across process calls. The parameterised
 * shapes compare Conv1D with a sum that walks the weights group by group, then by output row,
 * input column and tap, with the biases last. Size errors, and running out of weights, must raise
 * runtime_error with exact messages.
 */
#include <gtest/gtest.h>

#include "nam/layers/Conv1D.h"
#include "nam/layers/Conv1x1.h"
#include "nam/layers/FiLM.h"

using namespace nam;

namespace
{
/** Feeds x (channels × frames) through conv in blocks of the given size; returns the outputs. */
Eigen::MatrixXf convolveInBlocks (Conv1D& conv, const Eigen::MatrixXf& x, int blockSize)
{
    Eigen::MatrixXf y (conv.outChannels(), x.cols());
    // The last block can be shorter than blockSize, so only the first n columns of getOutput are
    // copied.
    for (Eigen::Index start = 0; start < x.cols(); start += blockSize)
    {
        const int n = (int) std::min<Eigen::Index> (blockSize, x.cols() - start);
        conv.process (x.middleCols (start, n), n);
        y.middleCols (start, n) = conv.getOutput().leftCols (n);
    }
    return y;
}

TEST (Conv1D, KernelTwoDilationFourAcrossBlocks)
{
    Conv1D conv;
    // One input, one output, two taps, a bias and dilation 4, so the older tap reads four frames
    // back.
    conv.setSize (1, 1, 2, true, 4);
    std::vector<float> weights { 0.5f, 2.0f, 0.25f }; // oldest tap, current tap, bias
    WeightReader reader (weights, "out");
    conv.setWeights (reader);
    // The maximum matches the block size of 3 used below.
    conv.setMaxBufferSize (3);

    Eigen::MatrixXf x (1, 9);
    x << 1, 2, 3, 4, 5, 6, 7, 8, 9;
    const auto y = convolveInBlocks (conv, x, 3);
    // y[t] = 0.5 · x[t-4] + 2 · x[t] + 0.25, with silence before the start.
    const float expected[] = { 2.25f, 4.25f, 6.25f, 8.25f, 10.75f, 13.25f, 15.75f, 18.25f, 20.75f };
    for (int t = 0; t < 9; ++t)
        EXPECT_FLOAT_EQ (y (0, t), expected[t]) << t;
    // The second block's first frame (3) reads frame -1, silence; frame 4 reads frame 0 of the first block.
    EXPECT_FLOAT_EQ (y (0, 4), 0.5f * 1.0f + 2.0f * 5.0f + 0.25f);
}

TEST (Conv1D, WeightOrderIsGroupRowColumnTap)
{
    Conv1D conv;
    conv.setSize (2, 2, 2, false, 1);
    // (row 0, col 0) taps, (row 0, col 1) taps, (row 1, col 0) taps, (row 1, col 1) taps.
    std::vector<float> weights { 1, 2, 3, 4, 5, 6, 7, 8 };
    WeightReader reader (weights, "out");
    conv.setWeights (reader);
    // 2 outputs × 2 inputs × 2 taps with no bias is 8 values.
    EXPECT_EQ (reader.consumed(), 8u);
    conv.setMaxBufferSize (4);

    Eigen::MatrixXf x (2, 2);
    x << 1, 10,   // channel 0
        100, 1000; // channel 1
    const auto y = convolveInBlocks (conv, x, 2);
    // Frame 1: tap 0 sees frame 0, tap 1 sees frame 1.
    EXPECT_FLOAT_EQ (y (0, 1), 1 * 1 + 2 * 10 + 3 * 100 + 4 * 1000);
    EXPECT_FLOAT_EQ (y (1, 1), 5 * 1 + 6 * 10 + 7 * 100 + 8 * 1000);
    // At frame 0 tap 0 reads frame −1, which is silence, so only the current-tap weights 2 and 4
    // count: 2·1 + 4·100 = 402.
    EXPECT_FLOAT_EQ (y (0, 0), 2 * 1 + 4 * 100);
}

TEST (Conv1D, KernelOneIsAPointwiseMap)
{
    Conv1D conv;
    // Kernel 1 has no older taps, so dilation 8 changes nothing and the lookback is 0. The weights
    // are one tap for each of the two outputs (3 and −1), then the biases 0.5 and 0.25.
    conv.setSize (1, 2, 1, true, 8);
    EXPECT_EQ (conv.lookback(), 0);
    std::vector<float> weights { 3, -1, 0.5f, 0.25f };
    WeightReader reader (weights, "out");
    conv.setWeights (reader);
    conv.setMaxBufferSize (2);
    Eigen::MatrixXf x (1, 5);
    x << 1, 2, 3, 4, 5;
    const auto y = convolveInBlocks (conv, x, 2);
    for (int t = 0; t < 5; ++t)
    {
        EXPECT_FLOAT_EQ (y (0, t), 3.0f * x (0, t) + 0.5f);
        EXPECT_FLOAT_EQ (y (1, t), -x (0, t) + 0.25f);
    }
}

// in and out are channel counts, split evenly over groups; kernel is the tap count and dilation
// the frame gap between taps.
struct ConvShape
{
    int in, out, kernel, dilation, groups;
};

// Grouped, partly filled vectors, whole vectors, and wider than the vector kernels serve.
class Conv1DShapes : public testing::TestWithParam<ConvShape>
{
};

INSTANTIATE_TEST_SUITE_P (Shapes, Conv1DShapes,
                          testing::Values (ConvShape { 4, 6, 3, 5, 2 }, ConvShape { 3, 6, 3, 5, 1 }, ConvShape { 16, 16, 3, 2, 1 },
                                           ConvShape { 5, 40, 2, 3, 1 }, ConvShape { 8, 24, 4, 1, 1 }),
                          [] (const testing::TestParamInfo<ConvShape>& testCase)
                          {
                              const auto& s = testCase.param;
                              return "in" + std::to_string (s.in) + "_out" + std::to_string (s.out) + "_kernel" + std::to_string (s.kernel)
                                     + "_groups" + std::to_string (s.groups);
                          });

TEST_P (Conv1DShapes, BlocksOfAnySizeMatchADirectSum)
{
    const auto [in, out, kernel, dilation, groups] = GetParam();
    const int frames = 200;
    Conv1D conv;
    conv.setSize (in, out, kernel, true, dilation, groups);
    // For the first shape, with 2 groups of 2 inputs and 3 outputs, the direct sum below reads
    // 2·3·2·3 = 36 weights and then 6 biases, 42 in all, which remaining() = 0 confirms.
    std::vector<float> weights ((size_t) Conv1D::weightCount (in, out, kernel, true, groups));
    for (size_t i = 0; i < weights.size(); ++i)
        weights[i] = std::sin (0.7f * (float) i);
    WeightReader reader (weights, "out");
    conv.setWeights (reader);
    EXPECT_EQ (reader.remaining(), 0u);

    Eigen::MatrixXf x (in, frames);
    for (int c = 0; c < in; ++c)
        for (int t = 0; t < frames; ++t)
            x (c, t) = std::cos (0.3f * (float) (t * (c + 1)));

    // The direct sum, reading the weights in their documented order.
    const int inG = in / groups, outG = out / groups;
    Eigen::MatrixXf expected = Eigen::MatrixXf::Zero (out, frames);
    size_t w = 0;
    for (int g = 0; g < groups; ++g)
        for (int i = 0; i < outG; ++i)
            for (int j = 0; j < inG; ++j)
                for (int k = 0; k < kernel; ++k, ++w)
                    for (int t = 0; t < frames; ++t)
                    {
                        // Tap k reads dilation·(kernel − 1 − k) frames back, so the last tap is
                        // the current frame; with kernel 3 and dilation 5, taps 0, 1 and 2 read
                        // t−10, t−5 and t.
                        const int source = t - dilation * (kernel - 1 - k);
                        if (source >= 0)
                            expected (g * outG + i, t) += weights[w] * x (g * inG + j, source);
                    }
    for (int o = 0; o < out; ++o)
        expected.row (o).array() += weights[w + (size_t) o];

    // Each run restarts at frame 0 on the same conv and is compared with a sum that assumes
    // silence before it, so history from the previous run must not carry over after
    // setMaxBufferSize.
    for (const int maxBlock : { 1, 7, 64 })
    {
        conv.setMaxBufferSize (maxBlock);
        EXPECT_TRUE (convolveInBlocks (conv, x, maxBlock).isApprox (expected, 1e-5f)) << maxBlock;
    }
    // Varying sizes up to the maximum.
    conv.setMaxBufferSize (16);
    Eigen::MatrixXf y (out, frames);
    const int sizes[] = { 1, 16, 3, 9, 16, 2 };
    // The sizes cycle through 1, 16, 3, 9, 16, 2; the block that would pass frame 200 is cut
    // short.
    for (int start = 0, i = 0; start < frames; ++i)
    {
        const int n = std::min (sizes[i % 6], frames - start);
        conv.process (x.middleCols (start, n), n);
        y.middleCols (start, n) = conv.getOutput().leftCols (n);
        start += n;
    }
    EXPECT_TRUE (y.isApprox (expected, 1e-5f));
}

TEST (Conv1x1, GroupedWeightsFillTheDiagonalBlocksRowByRow)
{
    // Four channels in two groups give two 2×2 diagonal blocks, 8 weights read row by row, then 4
    // biases.
    Conv1x1 conv (4, 4, true, 2);
    std::vector<float> weights { 1, 2, 3, 4, 5, 6, 7, 8, 10, 20, 30, 40 };
    WeightReader reader (weights, "out");
    conv.setWeights (reader);
    EXPECT_EQ (reader.consumed(), 12u);
    EXPECT_EQ (Conv1x1::weightCount (4, 4, true, 2), 12);
    conv.setMaxBufferSize (1);

    // Unit inputs reveal each column of the weight matrix.
    Eigen::Matrix4f expected;
    expected << 1, 2, 0, 0, //
        3, 4, 0, 0,         //
        0, 0, 5, 6,         //
        0, 0, 7, 8;
    const Eigen::Vector4f bias (10, 20, 30, 40);
    // The unit input e_j picks out column j of the matrix, and the bias is added to it.
    for (int j = 0; j < 4; ++j)
    {
        Eigen::MatrixXf x = Eigen::MatrixXf::Zero (4, 1);
        x (j, 0) = 1.0f;
        conv.process (x, 1);
        EXPECT_TRUE (conv.getOutput().col (0).isApprox (expected.col (j) + bias)) << j;
    }
}

TEST (Conv1x1, DivisibilityErrors)
{
    struct Case
    {
        int in, out, groups;
        const char* message;
    };
    const Case cases[] = {
        { 6, 4, 4, "in_channels (6) must be divisible by numGroups (4)" },
        { 4, 6, 4, "out_channels (6) must be divisible by numGroups (4)" },
    };
    // Conv1x1 refuses in its constructor and Conv1D refuses in setSize, and both must give the
    // same message text.
    for (const auto& c : cases)
    {
        try
        {
            Conv1x1 conv (c.in, c.out, false, c.groups);
            ADD_FAILURE() << c.message;
        }
        catch (const std::runtime_error& e)
        {
            EXPECT_STREQ (e.what(), c.message);
        }
        try
        {
            Conv1D conv;
            conv.setSize (c.in, c.out, 3, true, 1, c.groups);
            ADD_FAILURE() << c.message;
        }
        catch (const std::runtime_error& e)
        {
            EXPECT_STREQ (e.what(), c.message);
        }
    }
}

TEST (FiLM, ScalesAndShiftsFromTheCondition)
{
    // Condition of 1 channel, 3 modulated channels: the projection has 6 rows with shift.
    FiLM film (1, 3, true);
    // The first six values are the projection's weights, scale rows 0–2 and then shift rows 3–5;
    // the last six are its biases in the same row order.
    std::vector<float> weights { 1, 2, 3, 0.5f, 0.25f, 0.125f, 0, 0, 1, 10, 20, 30 }; // 6 weights, 6 biases
    WeightReader reader (weights, "out");
    film.setWeights (reader);
    EXPECT_EQ (reader.remaining(), 0u);
    film.setMaxBufferSize (2);

    Eigen::MatrixXf x (3, 2);
    x << 1, 2, //
        3, 4,  //
        5, 6;
    Eigen::MatrixXf condition (1, 2);
    condition << 2, -1;
    film.process (x, condition, 2);
    for (int t = 0; t < 2; ++t)
        for (int i = 0; i < 3; ++i)
        {
            // At t = 0, i = 0 the scale is 1·2 + 0 = 2 and the shift is 0.5·2 + 10 = 11, so the
            // output is 1·2 + 11 = 13.
            const float scale = weights[(size_t) i] * condition (0, t) + weights[6 + (size_t) i];
            const float shift = weights[3 + (size_t) i] * condition (0, t) + weights[9 + (size_t) i];
            EXPECT_FLOAT_EQ (film.getOutput() (i, t), x (i, t) * scale + shift) << i << "," << t;
        }

    // In place on a block of rows of a larger matrix.
    Eigen::MatrixXf big = Eigen::MatrixXf::Ones (5, 2);
    // Only rows 1 to 3 of big are modulated; rows 0 and 4 have to stay at 1.
    film.processInPlace (big.middleRows (1, 3), condition, 2);
    EXPECT_FLOAT_EQ (big (0, 0), 1.0f);
    EXPECT_FLOAT_EQ (big (1, 0), 1.0f * (1 * 2 + 0) + (0.5f * 2 + 10));
    EXPECT_FLOAT_EQ (big (4, 1), 1.0f);
}

TEST (FiLM, WithoutShiftOnlyScales)
{
    // Two groups tie each condition channel to one channel; the weights are the scales 3 and 5,
    // then the biases 0.5 and −1. The outputs are 2·3.5 = 7 and 4·9 = 36.
    FiLM film (2, 2, false, 2); // grouped: each condition channel scales one channel
    std::vector<float> weights { 3, 5, 0.5f, -1 };
    WeightReader reader (weights, "out");
    film.setWeights (reader);
    EXPECT_EQ (reader.remaining(), 0u);
    EXPECT_EQ (FiLM::weightCount (2, 2, false, 2), 4);
    film.setMaxBufferSize (1);
    Eigen::MatrixXf x (2, 1), condition (2, 1);
    x << 2, 4;
    condition << 1, 2;
    film.process (x, condition, 1);
    EXPECT_FLOAT_EQ (film.getOutput() (0, 0), 2 * (3 * 1 + 0.5f));
    EXPECT_FLOAT_EQ (film.getOutput() (1, 0), 4 * (5 * 2 - 1));
}

TEST (WeightReader, RunningOutThrowsTheModelsMessage)
{
    // Two outputs from two inputs with a bias take 6 values, and only 3 are given.
    Conv1x1 conv (2, 2, true);
    std::vector<float> weights { 1, 2, 3 };
    WeightReader reader (weights, "too few");
    EXPECT_THROW (
        try { conv.setWeights (reader); } catch (const std::runtime_error& e) {
            EXPECT_STREQ (e.what(), "too few");
            throw;
        },
        std::runtime_error);
}
} // namespace
