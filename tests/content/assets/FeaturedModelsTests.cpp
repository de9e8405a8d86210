// The models we ship for the online library's featured list are real amplifiers of our own: each
// loads, is a WaveNet trained at 48 kHz, and sits where its setting says next to the default
// model (the same circuit at its crunch setting): the clean one distorts a sine far less, the
// high-gain one far more.

#include <complex>

#include <gtest/gtest.h>

#include <nlohmann/json.hpp>

#include "engine/BlockRunner.h"
#include "nam/loader/ModelLoader.h"
#include "support/Signals.h"

namespace
{
using namespace rigforge;
using namespace rigforge::test;

constexpr double kModelRate = 48000.0;
constexpr int kBlockSize = 512;

juce::File sourceFile (const char* relativePath)
{
    return juce::File (RIGFORGE_SOURCE_DIR).getChildFile (relativePath);
}

struct LoadedModel
{
    std::unique_ptr<nam::DSP> dsp;
    nam::ModelRecord record;
};

LoadedModel load (const juce::File& file)
{
    LoadedModel model;
    model.dsp = nam::loadModel (file.getFullPathName().toStdString(), model.record);
    model.dsp->reset (kModelRate, kBlockSize);
    return model;
}

/** THD of a 220 Hz sine at -20 dBFS through the model from a fresh reset. The first half second
    settles (the receptive field is under 0.1 s); the next half second holds exactly 110 cycles,
    so harmonic h lies on bin 110·h of its DFT with no leakage. */
double thdOfTestSine (nam::DSP& model)
{
    constexpr double frequency = 220.0;
    constexpr size_t start = 24000, length = 24000;
    const auto sine32 = sine (frequency, kModelRate, (int) (start + length), 0.1f);
    const std::vector<double> input (sine32.begin(), sine32.end());
    std::vector<double> output (input.size());
    runMonoInBlocks (input.data(), output.data(), (int) input.size(), kBlockSize, [&] (const double* block, double* result, int n) {
        double* inputs[] = { const_cast<double*> (block) };
        double* outputs[] = { result };
        model.process (inputs, outputs, n);
    });
    auto binMagnitude = [&] (int harmonic) {
        std::complex<double> sum;
        const double w = -2.0 * kPi * frequency * harmonic / kModelRate;
        for (size_t n = 0; n < length; ++n)
            sum += output[start + n] * std::polar (1.0, w * (double) n);
        return std::abs (sum);
    };
    double harmonicsSquared = 0.0;
    for (int h = 2; h <= 20; ++h)
        harmonicsSquared += std::pow (binMagnitude (h), 2);
    return std::sqrt (harmonicsSquared) / binMagnitude (1);
}

struct FeaturedModel
{
    const char* testName;
    const char* path;
    const char* name;
    double minRatioToDefault; // its THD over the default model's, on the same test sine
    double maxRatioToDefault;
};

void PrintTo (const FeaturedModel& model, std::ostream* stream)
{
    *stream << model.path;
}

const FeaturedModel kFeaturedModels[] = {
    { "Clean", "resources/tone3000/models/Zarav Clean.nam", "Zarav Clean", 0.0, 0.4 },
    { "HighGain", "resources/tone3000/models/Zarav High Gain.nam", "Zarav High Gain", 2.0, 1000.0 },
};

class FeaturedModels : public ::testing::TestWithParam<FeaturedModel>
{
};

TEST_P (FeaturedModels, IsAnAmplifierWaveNetAt48kHz)
{
    const auto file = sourceFile (GetParam().path);
    ASSERT_TRUE (file.existsAsFile()) << file.getFullPathName();
    const auto model = load (file);
    ASSERT_NE (model.dsp, nullptr);
    EXPECT_EQ (model.record.architecture, "WaveNet");
    EXPECT_EQ (model.dsp->expectedSampleRate(), kModelRate);
    EXPECT_EQ (model.record.metadata.value ("name", ""), GetParam().name);
    EXPECT_EQ (model.record.metadata.value ("gear_type", ""), "amp");
    EXPECT_TRUE (model.dsp->hasLoudness());
}

TEST_P (FeaturedModels, DistortsASineAsItsSettingSaysNextToTheDefaultModel)
{
    auto featured = load (sourceFile (GetParam().path));
    auto crunch = load (sourceFile ("resources/default-models/Duzerarazi Zarav.nam"));
    const double defaultThd = thdOfTestSine (*crunch.dsp);
    const double thd = thdOfTestSine (*featured.dsp);
    ASSERT_GT (defaultThd, 0.05) << "the default model no longer crunches";
    EXPECT_GE (thd / defaultThd, GetParam().minRatioToDefault) << "THD " << thd << " against " << defaultThd;
    EXPECT_LE (thd / defaultThd, GetParam().maxRatioToDefault) << "THD " << thd << " against " << defaultThd;
}

std::string testNameOf (const ::testing::TestParamInfo<FeaturedModel>& model)
{
    return model.param.testName;
}

INSTANTIATE_TEST_SUITE_P (Shipped, FeaturedModels, ::testing::ValuesIn (kFeaturedModels), testNameOf);
} // namespace
