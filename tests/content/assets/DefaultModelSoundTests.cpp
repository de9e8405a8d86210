// The model the application ships sounds like a crunchy amplifier, not a filter: it distorts a
// sine the way its circuit does, and follows the circuit on audio it was never trained on.

#include <complex>

#include <gtest/gtest.h>

#include <nlohmann/json.hpp>

#include "content/assets/DefaultModel.h"
#include "engine/BlockRunner.h"
#include "nam/loader/ModelLoader.h"
#include "support/Signals.h"
#include "support/WavFixtures.h"

namespace
{
using namespace rigforge;
using namespace rigforge::test;

constexpr double kModelRate = 48000.0;
constexpr int kBlockSize = 512;

juce::File fixture (const char* name)
{
    return juce::File (RIGFORGE_SOURCE_DIR).getChildFile ("tests/fixtures/default-model").getChildFile (name);
}

class DefaultModelSound : public ::testing::Test
{
protected:
    std::unique_ptr<nam::DSP> model;
    nam::ModelRecord record;

    void SetUp() override
    {
        const auto file = getDefaultModelFile();
        if (! file.existsAsFile())
            GTEST_SKIP() << "the default model is not in resources/default-models yet";
        model = nam::loadModel (file.getFullPathName().toStdString(), record);
        model->reset (kModelRate, kBlockSize); // a fresh start: prewarmed into its response to silence
    }

    std::vector<double> play (const std::vector<float>& input)
    {
        const std::vector<double> in (input.begin(), input.end());
        std::vector<double> out (in.size());
        runMonoInBlocks (in.data(), out.data(), (int) in.size(), kBlockSize, [&] (const double* block, double* result, int n) {
            double* inputs[] = { const_cast<double*> (block) };
            double* outputs[] = { result };
            model->process (inputs, outputs, n);
        });
        return out;
    }
};

TEST_F (DefaultModelSound, IsAnAmplifierTrainedAtItsRate)
{
    EXPECT_EQ (record.version, "0.5.4");
    EXPECT_EQ (record.architecture, "WaveNet");
    EXPECT_EQ (model->expectedSampleRate(), kModelRate);
    EXPECT_EQ (record.metadata.value ("gear_type", ""), "amp");
    EXPECT_FALSE (record.metadata.value ("name", "").empty());
    EXPECT_TRUE (model->hasLoudness());
}

TEST_F (DefaultModelSound, DistortsASineLikeACrunchyAmplifier)
{
    // 220 Hz at -20 dBFS for 2 s; the second second holds exactly 220 cycles, so harmonic h lies
    // on bin 220·h of its DFT with no leakage.
    constexpr double frequency = 220.0;
    const auto output = play (sine (frequency, kModelRate, 96000, 0.1f));
    const size_t start = 48000, length = 48000;
    const double thd = harmonicDistortion (output, start, length, frequency, kModelRate);
    EXPECT_GT (thd, 0.06) << "too clean for a crunch amplifier";
    EXPECT_LT (thd, 0.13) << "dirtier than its circuit";
}

TEST_F (DefaultModelSound, FollowsItsCircuitOnHeldOutAudio)
{
    const auto input = readFirstChannel (fixture ("holdout-input.wav"));
    const auto circuit = readFirstChannel (fixture ("holdout-circuit.wav"));
    if (input.empty() || circuit.size() != input.size())
        GTEST_SKIP() << "the held-out fixtures are not in tests/fixtures/default-model yet";

    const auto output = play (input);
    double error = 0.0, signal = 0.0;
    for (size_t i = 0; i < input.size(); ++i)
    {
        error += std::pow (circuit[i] - output[i], 2);
        signal += std::pow ((double) circuit[i], 2);
    }
    EXPECT_LT (error / signal, 0.02); // a linear filter at best gets to about 0.1 on this audio
}
} // namespace
