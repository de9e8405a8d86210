// computeAutoLevel end to end on model files: which sources it finds, how the cabinet changes the
// measured pair, and the gain it settles on.

#include <gtest/gtest.h>

#include "cabinet/WavFixture.h"
#include "content/autolevel/AutoLevelFixtures.h"
#include "content/autolevel/ModelAutoLevel.h"
#include "nam/loader/ModelLoader.h"

namespace
{
using namespace rigforge;
using namespace rigforge::test;

// All measurements in this file run at 48 kHz with 256-sample blocks.
constexpr double kRate = 48000.0;
constexpr int kBlock = 256;

// Keeps the path next to the loaded model, because computeAutoLevel also receives the path and
// reads loudness from the file.
struct ModelFile
{
    juce::String path;
    std::unique_ptr<nam::DSP> model;
};

// Writes the document and loads it back. The loader record is not used.
ModelFile makeModel (const TemporaryFolder& folder, const nlohmann::json& document, const juce::String& name = "amp.nam")
{
    ModelFile file;
    file.path = writeModel (folder, name, document).getFullPathName();
    nam::ModelRecord record;
    file.model = nam::loadModel (file.path.toStdString(), record);
    return file;
}

// Defaults to no cabinet, no synthetic samples and a 0 dB trim, which is the model-alone
// measurement.
AutoLevelResult level (ModelFile& file, const juce::String& irPath = {}, const juce::String& cabModelPath = {},
                       const std::vector<float>* samples = nullptr, float cabTrimDb = 0.0f)
{
    return computeAutoLevel (kRate, *file.model, file.path, irPath, cabModelPath, kBlock, samples, cabTrimDb);
}

// The level that the meter should read for the reference phrase passed through a plain gain model
// of `gain`.
double phraseLevel (double gain)
{
    return referenceLevel (referencePhrase (kRate), kRate, gain);
}

double clampGain (double gainDb)
{
    return std::clamp (gainDb, -18.0, 12.0);
}

/** The gain of a measured level, stretched above +4 dB, within the limits. */
double expandedGain (double gainDb)
{
    // For example, 5 becomes 5.5, while 10 becomes 13 and is clamped to 12. Gains at or below +4
    // pass through unchanged.
    return gainDb > 4.0 ? clampGain (gainDb + 0.5 * (gainDb - 4.0)) : gainDb;
}

TEST (ComputeAutoLevel, MeasuredOnlyExpandsTheMeasuredGain)
{
    TemporaryFolder folder;
    // A gain of 0.8 gives a boost above +4, 0.2 gives a boost large enough to reach +12, and 3.0
    // gives a cut.
    for (double modelGain : { 0.8, 0.2, 3.0 }) // stretched, stretched to the limit, a cut
    {
        auto file = makeModel (folder, gainModelDocument (modelGain));
        const auto result = level (file);

        const double measured = phraseLevel (modelGain);
        ASSERT_TRUE (result.measured);
        EXPECT_FALSE (result.metadata);
        EXPECT_NEAR (result.measuredLevelDb, measured, 1.0e-3);
        EXPECT_NEAR (result.finalGainDb, expandedGain (clampGain (-15.1 - measured)), 1.0e-3) << modelGain;
    }
}

TEST (ComputeAutoLevel, BlendsTheMetadataLoudnessWithTheMeasurement)
{
    TemporaryFolder folder;
    // Loudness -19 gives g = +3.9. The measured m comes out negative here, and the blend is not
    // stretched.
    auto file = makeModel (folder, gainModelDocument (1.8, { { "loudness", -19.0 } }));
    const auto result = level (file);

    const double m = -15.1 - phraseLevel (1.8);
    const double g = -15.1 - -19.0;
    ASSERT_TRUE (result.measured && result.metadata);
    EXPECT_FLOAT_EQ (result.metadataLoudnessDb, -19.0f);
    // Guards the fixture itself: if the model gain changed so the blend was no longer a small
    // boost, this test would stop covering the case it is meant for.
    ASSERT_TRUE (m < 0.0 && 0.55 * m + 0.45 * g > 0.0) << "the fixture must blend to a small boost, m = " << m;
    EXPECT_NEAR (result.finalGainDb, 0.55 * m + 0.45 * g, 1.0e-3);
}

TEST (ComputeAutoLevel, UnusableLoudnessLeavesTheMeasurementAlone)
{
    TemporaryFolder folder;
    // Both values are outside the usable range of -80 to +6, so the metadata is dropped and
    // reported as 0.
    for (double loudness : { 7.0, -81.0 })
    {
        auto file = makeModel (folder, gainModelDocument (0.5, { { "loudness", loudness } }));
        const auto result = level (file);
        EXPECT_TRUE (result.measured) << loudness;
        EXPECT_FALSE (result.metadata) << loudness;
        EXPECT_FLOAT_EQ (result.metadataLoudnessDb, 0.0f) << loudness;
    }
}

TEST (ComputeAutoLevel, LoudnessOutsideTheMetadataIsFoundByTheRawScan)
{
    TemporaryFolder folder;
    auto document = gainModelDocument (0.0); // silent: no measurement
    // The loudness sits under "training" rather than "metadata" and is still found. A gain of 0
    // keeps the model silent, so metadata is the only source.
    document["training"] = { { "loudness", -25.1 } };
    auto file = makeModel (folder, document);
    const auto result = level (file);

    EXPECT_FALSE (result.measured);
    ASSERT_TRUE (result.metadata);
    EXPECT_NEAR (result.metadataLoudnessDb, -25.1f, 1.0e-5);
    // -15.1 - (-25.1) = 10. A metadata-only gain is not stretched, even though it is above +4.
    EXPECT_NEAR (result.finalGainDb, 10.0f, 1.0e-4); // metadata alone: no expansion
}

TEST (ComputeAutoLevel, HighGainModelWithLoudMetadataIsHeldBack)
{
    TemporaryFolder folder;
    // A "gain" entry makes the model high gain. Loudness -21.1 would give +6, but that is held at
    // -4. The silent model leaves no measurement.
    auto file = makeModel (folder, gainModelDocument (0.0, { { "loudness", -21.1 }, { "gain", 0.8 } }));
    const auto result = level (file);
    EXPECT_TRUE (result.metadata && ! result.measured);
    EXPECT_FLOAT_EQ (result.finalGainDb, -4.0f);
}

TEST (ComputeAutoLevel, NothingToGoOn)
{
    TemporaryFolder folder;
    auto file = makeModel (folder, gainModelDocument (0.0));
    const auto result = level (file);
    EXPECT_FALSE (result.measured || result.metadata);
    EXPECT_EQ (result.finalGainDb, 0.0f);

    // No measurement either at a block size of 0.
    auto loud = makeModel (folder, gainModelDocument (1.0), "loud.nam");
    // A block size of 0 yields no measurement even from an audible model, so both flags stay
    // false.
    const auto zeroBlock = computeAutoLevel (kRate, *loud.model, loud.path, {}, {}, 0, nullptr, 0.0f);
    EXPECT_FALSE (zeroBlock.measured || zeroBlock.metadata);
}

TEST (ComputeAutoLevel, AFileCabinetReplacesTheModelAloneTheSyntheticOneTempersIt)
{
    TemporaryFolder folder;
    auto file = makeModel (folder, gainModelDocument (2.0));
    const double alone = phraseLevel (2.0);
    const auto gainOf = [] (double levelDb) { return clampGain (-15.1 - levelDb); };

    // A single-tap IR of 0.25 lowers the level by 20·log10(0.25) ≈ 12.04 dB. The -3 dB trim adds
    // to that drop.
    const auto irFile = folder.write ("cab.wav", WavBuilder().chunk ("fmt ", formatBody (3, 1, 48000, 32)).chunk ("data", float32Body ({ 0.25f })).bytes());
    const auto withIr = level (file, irFile.getFullPathName(), {}, nullptr, -3.0f);
    EXPECT_NEAR (withIr.measuredLevelDb, alone + 20.0 * std::log10 (0.25) - 3.0, 1.0e-3);

    const auto cabModel = writeModel (folder, "cab.nam", gainModelDocument (0.25));
    // A cabinet model that is a plain gain of 0.25 gives the same drop as the IR. No trim is
    // applied here.
    const auto withCabModel = level (file, {}, cabModel.getFullPathName());
    EXPECT_NEAR (withCabModel.measuredLevelDb, alone + 20.0 * std::log10 (0.25), 1.0e-3);

    const std::vector<float> samples { 0.25f };
    // The synthetic samples do not replace the model-alone level. They are blended 70/30 with it,
    // and the blended gain is then stretched like any measured gain.
    const auto withSynthetic = level (file, {}, {}, &samples);
    const double cabLevel = alone + 20.0 * std::log10 (0.25);
    EXPECT_NEAR (withSynthetic.measuredLevelDb, 0.7 * alone + 0.3 * cabLevel, 1.0e-3);
    const double blendedGain = 0.7 * gainOf (alone) + 0.3 * gainOf (cabLevel);
    EXPECT_NEAR (withSynthetic.finalGainDb, expandedGain (blendedGain), 1.0e-3);

    // The IR file wins over a cabinet model and samples given at the same time.
    const auto all = level (file, irFile.getFullPathName(), cabModel.getFullPathName(), &samples, -3.0f);
    EXPECT_NEAR (all.measuredLevelDb, withIr.measuredLevelDb, 1.0e-4);
}

TEST (ComputeAutoLevel, ACabinetThatGivesNoLevelKeepsTheModelAlonePair)
{
    TemporaryFolder folder;
    auto file = makeModel (folder, gainModelDocument (0.5));
    // A silent cabinet model gives no level. The measurement then falls back to the model alone
    // and is not dropped.
    const auto silentCab = writeModel (folder, "cab.nam", gainModelDocument (0.0));
    const auto result = level (file, {}, silentCab.getFullPathName());
    ASSERT_TRUE (result.measured);
    EXPECT_NEAR (result.measuredLevelDb, phraseLevel (0.5), 1.0e-3);
}
} // namespace
