// measureModelLevel against levels worked out in the test: a model whose output is a known gain of
// its input must measure at the phrase's level plus that gain, and a cabinet adds its own.

#include <sys/stat.h>

#include <gtest/gtest.h>

#include "cabinet/WavFixture.h"
#include "content/autolevel/AutoLevelFixtures.h"
#include "content/autolevel/AutoLevelTestPhrase.h"
#include "content/autolevel/ModelAutoLevel.h"
#include "nam/loader/ModelLoader.h"

namespace
{
using namespace rigforge;
using namespace rigforge::test;

// The host rate used unless a test names another; gain models written without a rate state none
// and so run unconverted.
constexpr double kRate = 48000.0;

// Writes a pure gain model under the given name and loads it; distinct names let several models
// share one temporary folder.
std::unique_ptr<nam::DSP> loadGainModel (const TemporaryFolder& folder, double gain, const juce::String& name = "amp.nam",
                                         const nlohmann::json& metadata = nullptr)
{
    nam::ModelRecord record;
    return nam::loadModel (writeModel (folder, name, gainModelDocument (gain, metadata)).getFullPathName().toStdString(), record);
}

// The expected shift of a pure gain in dB: 2 gives about +6.02, 0.25 about -12.04, and 0.1 exactly
// -20.
double gainDb (double gain)
{
    return 20.0 * std::log10 (gain);
}

TEST (AutoLevelTestPhrase, MatchesTheNoteTable)
{
    for (double rate : { 48000.0, 44100.0 })
    {
        // The code's own phrase must match the fixture's rendering of the note table to within
        // 1e-12 at both rates, so every expected level below rests on an independent reference.
        const auto phrase = autolevel::renderTestPhrase (rate);
        const auto reference = referencePhrase (rate);
        ASSERT_EQ (phrase.size(), reference.size());
        double maxError = 0.0;
        for (size_t i = 0; i < phrase.size(); ++i)
            maxError = std::max (maxError, std::abs (phrase[i] - reference[i]));
        EXPECT_LT (maxError, 1.0e-12) << rate;
    }
    // The phrase spans 2.48 + 0.28 + 0.08 = 2.84 s, and 2.84 × 48000 = 136320 samples.
    EXPECT_EQ (autolevel::renderTestPhrase (48000.0).size(), 136320u);
}

TEST (AutoLevelMeasurement, AKnownGainModelMeasuresAtThePhraseLevelPlusItsGain)
{
    TemporaryFolder folder;
    // Expected levels come from referenceLevel, the mean of the six loudest 0.125 s windows,
    // worked out apart from the code under test.
    const double phraseLevel = referenceLevel (referencePhrase (kRate), kRate);
    for (double gain : { 1.0, 0.25, 3.0 })
    {
        auto model = loadGainModel (folder, gain);
        const auto level = measureModelLevel (kRate, *model, {}, {}, 256, nullptr, 0.0f);
        ASSERT_TRUE (level.has_value()) << gain;
        // A pure gain scales every window alike, so the level moves by exactly its dB value; gain
        // 3, for example, adds about +9.54 dB.
        EXPECT_NEAR (*level, phraseLevel + gainDb (gain), 1.0e-3) << gain;
    }
}

TEST (AutoLevelMeasurement, TheBlockSizeDoesNotChangeTheLevel)
{
    TemporaryFolder folder;
    auto model = loadGainModel (folder, 0.5);
    const double expected = referenceLevel (referencePhrase (44100.0), 44100.0, 0.5);
    // Blocks of 1 and 37 split the phrase unevenly, and 200000 exceeds the whole 125244-sample
    // phrase at 44100 Hz, so the level must not depend on how the run is chunked.
    for (int block : { 1, 37, 64, 512, 4096, 200000 })
    {
        const auto level = measureModelLevel (44100.0, *model, {}, {}, block, nullptr, 0.0f);
        ASSERT_TRUE (level.has_value()) << block;
        EXPECT_NEAR (*level, expected, 1.0e-3) << block;
    }
}

/** A 48 kHz model whose output is the difference of successive input samples: its gain at a
    frequency depends on the rate it is fed at (about 12 dB lower for each quadrupling), so only a
    measurement through the rig's rate converters gives the same level at every host rate. */
nlohmann::json differenceModelDocument()
{
    auto document = gainModelDocument (1.0, nullptr, 48000.0);
    document["weights"] = { -1.0, 1.0, 0.0, 1.0, 0.0 };
    return document;
}

TEST (AutoLevelMeasurement, AModelMeasuresTheSameAtEveryHostRateThroughTheRigsConverters)
{
    TemporaryFolder folder;
    const auto phrase = referencePhrase (48000.0);
    // The difference model's expected output at its own 48 kHz: each sample minus the one before,
    // with zero before the first.
    std::vector<double> difference (phrase.size());
    for (size_t i = 0; i < phrase.size(); ++i)
        difference[i] = phrase[i] - (i > 0 ? phrase[i - 1] : 0.0);
    const double expected = referenceLevel (difference, 48000.0);

    const auto differenceFile = writeModel (folder, "difference.nam", differenceModelDocument());
    const auto unityFile = writeModel (folder, "unity.nam", gainModelDocument (1.0));
    // Host rates run from below the model's 48 kHz up to four times it; the 0.5 dB tolerance
    // allows for the converters.
    for (double hostRate : { 44100.0, 48000.0, 88200.0, 96000.0, 176400.0, 192000.0 })
    {
        nam::ModelRecord record;
        auto amp = nam::loadModel (differenceFile.getFullPathName().toStdString(), record);
        const auto alone = measureModelLevel (hostRate, *amp, {}, {}, 256, nullptr, 0.0f);
        ASSERT_TRUE (alone.has_value()) << hostRate;
        EXPECT_NEAR (*alone, expected, 0.5) << "the amplifier model at " << hostRate;

        // The same model as the cabinet, behind a unit-gain amplifier that states no rate.
        auto unity = nam::loadModel (unityFile.getFullPathName().toStdString(), record);
        // As the cabinet, the difference model sits behind the unity model, and the level must
        // still match the expected one at each host rate.
        const auto asCabinet = measureModelLevel (hostRate, *unity, {}, differenceFile.getFullPathName(), 256, nullptr, 0.0f);
        ASSERT_TRUE (asCabinet.has_value()) << hostRate;
        EXPECT_NEAR (*asCabinet, expected, 0.5) << "the cabinet model at " << hostRate;
    }
}

TEST (AutoLevelMeasurement, EachCabinetKindAddsItsOwnGain)
{
    TemporaryFolder folder;
    const double phraseLevel = referenceLevel (referencePhrase (kRate), kRate);
    auto model = loadGainModel (folder, 2.0);

    // A one-tap impulse response of height 0.5 with a +6 dB trim, at the host rate.
    const auto irFile = folder.write ("cab.wav", WavBuilder().chunk ("fmt ", formatBody (3, 1, 48000, 32)).chunk ("data", float32Body ({ 0.5f, 0.0f, 0.0f })).bytes());
    // Expected: +6.02 from the model, -6.02 from the 0.5 tap and +6 of trim, a net +6 dB over the
    // phrase level.
    const auto withIr = measureModelLevel (kRate, *model, irFile.getFullPathName(), {}, 128, nullptr, 6.0f);
    ASSERT_TRUE (withIr.has_value());
    EXPECT_NEAR (*withIr, phraseLevel + gainDb (2.0) + gainDb (0.5) + 6.0, 1.0e-3);

    // A cabinet model of gain 0.1; the trim applies to impulse-response files only.
    const auto cabModel = writeModel (folder, "cab.nam", gainModelDocument (0.1));
    // The same 6 dB trim is passed but must be ignored here: the net change is +6.02 - 20, about
    // -13.98 dB.
    const auto withCabModel = measureModelLevel (kRate, *model, {}, cabModel.getFullPathName(), 128, nullptr, 6.0f);
    ASSERT_TRUE (withCabModel.has_value());
    EXPECT_NEAR (*withCabModel, phraseLevel + gainDb (2.0) + gainDb (0.1), 1.0e-3);

    // Response samples given directly.
    const std::vector<float> samples { 0.25f };
    // With samples given and no paths, the single 0.25 tap acts as the response: about -12.04 dB
    // on top of the model's +6.02.
    const auto withSamples = measureModelLevel (kRate, *model, {}, {}, 128, &samples, 0.0f);
    ASSERT_TRUE (withSamples.has_value());
    EXPECT_NEAR (*withSamples, phraseLevel + gainDb (2.0) + gainDb (0.25), 1.0e-3);
}

TEST (AutoLevelMeasurement, ACabinetThatFailsToLoadIsMeasuredWithout)
{
    TemporaryFolder folder;
    // Every case must measure exactly like the gain-2 model alone: an unusable cabinet is left out
    // instead of failing the measurement.
    const double expected = referenceLevel (referencePhrase (kRate), kRate, 2.0);
    auto model = loadGainModel (folder, 2.0);
    const auto notAWav = writeText (folder, "cab.wav", "not a wav file");
    const auto notAModel = writeText (folder, "cab.nam", "{\"version\": \"0.5.4\"}");
    const std::vector<float> empty;
    folder.file ("folder.wav").createDirectory();
    const auto pipe = folder.file ("pipe.nam");
    // mkfifo makes a named pipe, a path that exists but is no regular file; the test stops if the
    // pipe cannot be made.
    ASSERT_EQ (::mkfifo (pipe.getFullPathName().toRawUTF8(), 0600), 0);

    const struct
    {
        const char* name;
        juce::String irPath, cabModelPath;
        const std::vector<float>* samples;
    } cases[] = {
        { "unreadable IR", notAWav.getFullPathName(), {}, nullptr },
        { "broken cabinet model", {}, notAModel.getFullPathName(), nullptr },
        { "missing files", "/nonexistent/cab.wav", "/nonexistent/cab.nam", nullptr },
        { "a folder as IR", folder.file ("folder.wav").getFullPathName(), {}, nullptr },
        { "a named pipe as cabinet model", {}, pipe.getFullPathName(), nullptr },
        { "empty samples", {}, {}, &empty },
    };
    for (const auto& c : cases)
    {
        const auto level = measureModelLevel (kRate, *model, c.irPath, c.cabModelPath, 256, c.samples, 0.0f);
        ASSERT_TRUE (level.has_value()) << c.name;
        EXPECT_NEAR (*level, expected, 1.0e-3) << c.name;
    }
}

TEST (AutoLevelMeasurement, NoResultForBadGeometryOrUnusableLevels)
{
    TemporaryFolder folder;
    auto model = loadGainModel (folder, 1.0);
    // A block size of zero or less gives no result.
    EXPECT_FALSE (measureModelLevel (kRate, *model, {}, {}, 0, nullptr, 0.0f).has_value());
    EXPECT_FALSE (measureModelLevel (kRate, *model, {}, {}, -5, nullptr, 0.0f).has_value());
    // The lowest accepted rate lies between 1000 and 1001 Hz, since 1000 gives nothing and 1001
    // gives a level; negative and absurdly high rates give nothing.
    EXPECT_FALSE (measureModelLevel (1000.0, *model, {}, {}, 256, nullptr, 0.0f).has_value());
    EXPECT_FALSE (measureModelLevel (-48000.0, *model, {}, {}, 256, nullptr, 0.0f).has_value());
    EXPECT_FALSE (measureModelLevel (1.0e12, *model, {}, {}, 256, nullptr, 0.0f).has_value());
    EXPECT_TRUE (measureModelLevel (1001.0, *model, {}, {}, 256, nullptr, 0.0f).has_value());

    auto silent = loadGainModel (folder, 0.0, "silent.nam");
    // A model of zero gain outputs silence, whose level is unusable, so no result is expected.
    EXPECT_FALSE (measureModelLevel (kRate, *silent, {}, {}, 256, nullptr, 0.0f).has_value());
    auto deafening = loadGainModel (folder, 1000.0, "loud.nam"); // far above +6 dB
    // Gain 1000 puts the output +60 dB over the phrase, a level the measurement refuses.
    EXPECT_FALSE (measureModelLevel (kRate, *deafening, {}, {}, 256, nullptr, 0.0f).has_value());
}

TEST (AutoLevelMeasurement, LeavesTheModelResetForTheHostGeometry)
{
    TemporaryFolder folder;
    nam::ModelRecord record;
    // The model states 88200 Hz, twice the 44100 Hz host rate, so it runs through the converters.
    auto model = nam::loadModel (writeModel (folder, "amp.nam", gainModelDocument (1.0, nullptr, 88200.0)).getFullPathName().toStdString(), record);
    ASSERT_TRUE (measureModelLevel (44100.0, *model, {}, {}, 100, nullptr, 0.0f).has_value());
    EXPECT_EQ (model->externalSampleRate(), 44100.0);
    // After measuring, the model is left at the host rate with room for ceil(100 × 2) + 88 = 288
    // frames.
    EXPECT_EQ (model->maxBufferSize(), 2 * 100 + 88); // a model at twice the host rate gets the converted block
}
} // namespace
