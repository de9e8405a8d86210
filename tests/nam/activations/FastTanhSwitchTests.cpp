// The fast-tanh switch is process-wide and never turns off, so these tests flip it in a child
// process and report back through the exit code.

#include <cmath>
#include <atomic>
#include <cstdlib>
#include <thread>

#include <gtest/gtest.h>

#include "nam/ModelTestSupport.h"
#include "nam/activations/ActivationRegistry.h"
#include "nam/activations/FastTanh.h"
#include "nam/loader/ModelLoader.h"

using namespace rigforge::test;

namespace
{
// Loads a model from a document and discards the record the loader fills in.
std::unique_ptr<nam::DSP> loadDocument (const nlohmann::json& document)
{
    nam::ModelRecord record;
    return nam::loadModelFromJson (document, record);
}

nlohmann::json lstmDocument()
{
    return modelDocument ("LSTM", { { "num_layers", 1 }, { "input_size", 1 }, { "hidden_size", 2 } }, distinctWeights (39, 0.4f));
}

// Weights in order: two convolution taps (0 for the sample d back, 1 for the current sample), a
// bias of 0, then a head weight of 1 and a head bias of 0.
nlohmann::json convNetDocument()
{
    // One block whose convolution passes the input through; the head passes the activation out.
    return modelDocument ("ConvNet", { { "channels", 1 }, { "dilations", { 1 } }, { "batchnorm", false }, { "activation", "Tanh" } },
                          { 0.0f, 1.0f, 0.0f, 1.0f, 0.0f });
}

// Turns any failure recorded inside the child into a nonzero exit code, since the exit status is
// the only result EXPECT_EXIT sees.
int expectFailures()
{
    return ::testing::Test::HasFailure() ? 1 : 0;
}

void switchesAtOnceForLstmButNotForBuiltConvNets()
{
    auto lstm = loadDocument (lstmDocument());
    auto lstmTwin = loadDocument (lstmDocument());
    auto convNetBefore = loadDocument (convNetDocument());

    const std::vector<double> input { 0.9, -0.7, 0.4, 0.8 };
    // lstmTwin runs all four samples with exact tanh as the reference. lstm runs only the first
    // two, which must match it bit for bit.
    const auto exact = runMono (*lstmTwin, input, { 4 });
    auto first = runMono (*lstm, { input[0], input[1] }, { 2 });
    EXPECT_EQ (first[0], exact[0]);
    EXPECT_EQ (first[1], exact[1]);

    nam::enableFastTanh();
    nam::enableFastTanh(); // a second call changes nothing
    EXPECT_TRUE (nam::activations::usingFastTanh());
    // After the switch, the same lstm gives a different but close value from its very next sample,
    // without being rebuilt.
    const auto second = runMono (*lstm, { input[2], input[3] }, { 2 });
    EXPECT_NE (second[0], exact[2]);
    EXPECT_NEAR (second[0], exact[2], 1e-2);

    auto convNetAfter = loadDocument (convNetDocument());
    const double x = 0.8;
    const auto before = runMono (*convNetBefore, { x }, { 1 });
    const auto after = runMono (*convNetAfter, { x }, { 1 });
    EXPECT_NEAR ((float) before[0], std::tanh ((float) x), 1e-6f);
    // The two tanh kinds differ at 0.8 by more than 1e-4. The exact equality below therefore shows
    // that the later ConvNet took fast tanh while the earlier one kept exact tanh.
    EXPECT_GT (std::abs ((float) before[0] - nam::activations::fastTanh ((float) x)), 1e-4f);
    EXPECT_EQ ((float) after[0], nam::activations::fastTanh ((float) x));
    EXPECT_EQ (nam::activations::registeredActivation ("Tanh"), nam::activations::registeredActivation ("Fasttanh"));
}

void switchingWhileAnotherThreadBuildsModels()
{
    // Every model built while the switch flips gets one of the two tanh kinds, never a torn one.
    std::atomic<bool> go { false };
    // The builder spins until go is set, so its 200 loads overlap the switch made on the main
    // thread.
    std::thread builder ([&]
                         {
                             while (! go.load())
                                 std::this_thread::yield();
                             for (int i = 0; i < 200; ++i)
                             {
                                 auto model = loadDocument (convNetDocument());
                                 const float y = (float) runMono (*model, { 0.8 }, { 1 })[0];
                                 EXPECT_TRUE (std::abs (y - std::tanh (0.8f)) < 1e-6f || y == nam::activations::fastTanh (0.8f)) << y;
                             }
                         });
    go = true;
    nam::enableFastTanh();
    builder.join();
}

TEST (FastTanhSwitch, SwitchingWhileAnotherThreadBuildsModelsIsSafe)
{
    // The threadsafe style runs the child by re-executing the test binary, which suits a child
    // that starts its own thread. The switch stays inside that child.
    GTEST_FLAG_SET (death_test_style, "threadsafe");
    // std::_Exit ends the child at once with expectFailures as its status, without running
    // destructors or exit handlers.
    EXPECT_EXIT (
        {
            switchingWhileAnotherThreadBuildsModels();
            std::_Exit (expectFailures());
        },
        ::testing::ExitedWithCode (0), "");
}

TEST (FastTanhSwitch, LstmSwitchesFromTheNextSampleAndBuiltModelsKeepExactTanh)
{
    GTEST_FLAG_SET (death_test_style, "threadsafe");
    EXPECT_EXIT (
        {
            switchesAtOnceForLstmButNotForBuiltConvNets();
            std::_Exit (expectFailures());
        },
        ::testing::ExitedWithCode (0), "");
}
} // namespace
