// What auto-level is for: two models whose outputs differ by 12 dB play within 1 dB of each other
// once each is given its final gain. Checked offline here, on a take other than the test phrase.

#include <gtest/gtest.h>

#include "content/autolevel/AutoLevelFixtures.h"
#include "content/autolevel/ModelAutoLevel.h"
#include "nam/loader/ModelLoader.h"
#include "nam/ModelTestSupport.h"
#include "support/Signals.h"

namespace
{
using namespace rigforge;
using namespace rigforge::test;

constexpr double kRate = 48000.0;

/** A strummed take: three plucked notes one after another. */
std::vector<double> guitarTake()
{
    std::vector<double> take;
    for (double note : { 82.41, 146.83, 196.0 })
        for (const float x : pluckedString (note, kRate, (int) kRate, 5u))
            take.push_back (0.6 * x);
    return take;
}

double levelledRmsDb (const juce::String& path, const std::vector<double>& take)
{
    nam::ModelRecord record;
    auto model = nam::loadModel (path.toStdString(), record);
    const auto result = computeAutoLevel (kRate, *model, path, {}, {}, 256, nullptr, 0.0f);
    EXPECT_TRUE (result.measured) << path;

    const auto output = runMono (*model, take, { 256 });
    double sum = 0.0;
    for (const double x : output)
        sum += x * x;
    return 10.0 * std::log10 (sum / (double) output.size()) + result.finalGainDb;
}

double rawRmsDb (const juce::String& path, const std::vector<double>& take)
{
    nam::ModelRecord record;
    auto model = nam::loadModel (path.toStdString(), record);
    model->reset (kRate, 256);
    const auto output = runMono (*model, take, { 256 });
    double sum = 0.0;
    for (const double x : output)
        sum += x * x;
    return 10.0 * std::log10 (sum / (double) output.size());
}

TEST (AutoLevelEvenLevel, ModelsTwelveDecibelsApartPlayWithinOneDecibelOnceLevelled)
{
    TemporaryFolder folder;
    const auto take = guitarTake();
    // Each pair needs at most +4 dB: beyond that the measured gain is stretched on purpose, and a
    // very quiet model then ends up above the others.
    const struct
    {
        const char* name;
        nlohmann::json loud, quiet;
    } pairs[] = {
        { "clean", gainModelDocument (4.0), gainModelDocument (1.0) },
        { "driven", saturatingModelDocument (6.0, 1.0), saturatingModelDocument (6.0, 0.25) },
    };
    for (const auto& pair : pairs)
    {
        SCOPED_TRACE (pair.name);
        const auto loud = writeModel (folder, "loud.nam", pair.loud).getFullPathName();
        const auto quiet = writeModel (folder, "quiet.nam", pair.quiet).getFullPathName();
        ASSERT_NEAR (rawRmsDb (loud, take) - rawRmsDb (quiet, take), 12.04, 0.01);
        EXPECT_NEAR (levelledRmsDb (loud, take), levelledRmsDb (quiet, take), 1.0);
    }
}
} // namespace
