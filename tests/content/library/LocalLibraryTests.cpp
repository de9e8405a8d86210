// The local listing over a fixture library: what each file is (kind, architecture, size, rate,
// loudness, source) read from files whose contents are known, files the loaders refuse listed
// with the loaders' reasons, hidden and foreign files left out, the loaded model's folder added,
// and `rigforge-render library local` printing the same as JSON.

#include <map>

#include <gtest/gtest.h>

#include "content/assets/AssetTestSupport.h"
#include "content/library/LocalLibrary.h"
#include "support/RenderToolRun.h"
#include "support/TemporaryFolder.h"

namespace rigforge
{
namespace
{
/** A small WaveNet of two layer arrays with `channels` then `channels / 2` channels (the sizes
    tell the online library's Standard, Lite, Feather and Nano apart), weights all 0.01. */
nlohmann::json waveNetDocument (int channels, double sampleRate, double loudness, const std::string& gearType)
{
    // Two dilations for each layer array; both arrays share this list.
    const auto dilations = nlohmann::json::array ({ 1, 2 });
    // Builds one layer array's config; the second array takes the first's channel count as its
    // input_size.
    const auto layerArray = [&] (int inputSize, int arrayChannels, int headSize, bool headBias) {
        return nlohmann::json { { "input_size", inputSize }, { "condition_size", 1 }, { "channels", arrayChannels },
                                { "head_size", headSize },   { "kernel_size", 3 },     { "dilations", dilations },
                                { "activation", "Tanh" },    { "gated", false },       { "head_bias", headBias } };
    };
    const auto arrayWeights = [] (int inputSize, int c, int headSize, bool headBias) {
        // Counts the weights one layer array needs, the factor 2 matching the two dilations. For
        // channels 16 the first array needs 2288 and the second (16 in, 8 channels, head 1 with
        // bias) needs 696; with the final 1, the list holds 2986 values. The test expects a file
        // built from this count to load as valid.
        return c * inputSize + 2 * (3 * c * c + c + c + c * c + c) + headSize * c + (headBias ? headSize : 0);
    };
    // Half the channels for the second array: 8 for the Standard file, 2 for the Nano one.
    const int second = channels / 2;
    const int count = arrayWeights (1, channels, second, false) + arrayWeights (channels, second, 1, true) + 1;
    return { { "version", "0.5.4" },
             { "architecture", "WaveNet" },
             { "config", { { "layers", { layerArray (1, channels, second, false), layerArray (channels, second, 1, true) } },
                           { "head", nullptr }, { "head_scale", 0.02 } } },
             { "weights", std::vector<float> ((size_t) count, 0.01f) },
             { "sample_rate", sampleRate },
             { "metadata", { { "loudness", loudness }, { "gear_type", gearType } } } };
}

// Builds a fixture library under the temporary folder. Models holds three loadable models, one
// truncated file, a text file and a hidden file; IRs holds one good and one torn WAV; NAM Cabs
// holds one model. A loaded model sits in Gig, outside the library, beside a bad WAV.
class LocalLibraryTest : public ::testing::Test
{
protected:
    LocalLibraryTest()
    {
        test::writeModel (models().getChildFile ("Plexi Standard.nam"), waveNetDocument (16, 48000.0, -12.5, "amp"));
        test::writeModel (models().getChildFile ("Fuzz/Big Muff Nano.nam"), waveNetDocument (4, 44100.0, -20.0, "pedal"));
        // The hyphen and eight hex digits after the name mark this file as downloaded, as the
        // sources test below shows.
        test::writeModel (models().getChildFile ("Clean Twin-1a2b3c4d.nam"), test::smallLstmDocument (48000.0));
        folder.write ("Library/Models/Broken.nam", "{ \"architecture\": \"WaveNet\", ");
        folder.write ("Library/Models/notes.txt", "not a model");
        folder.write ("Library/Models/.hidden.nam", "left out");
        // 24000 samples at 48000 Hz give the 0.50 s listed as this IR's size.
        test::writeFloatWav (folder.file ("Library/IRs/V30 4x12.wav"), std::vector<float> (24000, 0.01f), 48000);
        folder.write ("Library/IRs/Torn.wav", "RIFF....WAVEfmt ");
        test::writeModel (folder.file ("Library/NAM Cabs/Greenback.nam"), test::identityModelDocument (48000.0));
        // Kept so scan() can pass the loaded file. Its folder Gig is then scanned too, which is
        // why Setlist.wav appears in the listing. The listing is expected to give this model no
        // loudness.
        loaded = test::writeModel (folder.file ("Gig/Tonight.nam"), test::linearModelDocument (0.2f, 0.6f, 1, 96000.0, "amp_head"));
        folder.write ("Gig/Setlist.wav", "not a wav");
    }

    juce::File models() const { return folder.file ("Library/Models"); }
    // Downloads are told apart by name inside the first folder; the second folder holds shipped
    // files.
    LocalSourceRules rules() const { return { models(), folder.file ("Shipped") }; }

    // Keys entries by display name. The fixture gives every file a different name, so no entry is
    // overwritten and the map size equals the entry count.
    std::map<juce::String, LocalLibraryEntry> scan() const
    {
        std::map<juce::String, LocalLibraryEntry> byName;
        for (auto& entry : scanLocalLibrary (LibraryFolders (folder.file ("Library"), false), loaded, rules()))
            byName[entry.name] = entry;
        return byName;
    }

    test::TemporaryFolder folder;
    juce::File loaded;
};

TEST_F (LocalLibraryTest, EachFileIsDescribedFromWhatItHolds)
{
    const auto entries = scan();
    // Nine entries: six loadable files plus Broken, Torn and Setlist, with notes.txt and
    // .hidden.nam left out.
    ASSERT_EQ (entries.size(), 9u);
    struct Case { const char* name; const char* kind; const char* architecture; const char* size; double rate; const char* source; };
    const Case cases[] = {
        { "Plexi Standard", "amp", "WaveNet", "Standard", 48000.0, "own" },
        { "Big Muff Nano", "pedal", "WaveNet", "Nano", 44100.0, "own" },
        { "Clean Twin-1a2b3c4d", "amp", "LSTM", "", 48000.0, "downloaded" },
        { "V30 4x12", "IR", "", "0.50 s", 48000.0, "own" },
        { "Greenback", "cabinet", "ConvNet", "", 48000.0, "own" },
        { "Tonight", "amp", "ConvNet", "", 96000.0, "own" },
    };
    for (const auto& c : cases)
    {
        ASSERT_EQ (entries.count (c.name), 1u) << c.name;
        const auto& entry = entries.at (c.name);
        EXPECT_TRUE (entry.valid) << c.name << ": " << entry.error;
        EXPECT_EQ (entry.kind, c.kind) << c.name;
        EXPECT_EQ (entry.architecture, c.architecture) << c.name;
        EXPECT_EQ (entry.size, c.size) << c.name;
        ASSERT_TRUE (entry.sampleRate.has_value()) << c.name;
        EXPECT_EQ (*entry.sampleRate, c.rate) << c.name;
        EXPECT_STREQ (localSourceName (entry.source), c.source) << c.name;
        // bytes must match the file's size on disk.
        EXPECT_EQ (entry.bytes, entry.file.getSize()) << c.name;
    }
    EXPECT_EQ (entries.at ("Plexi Standard").loudness, std::optional<double> (-12.5));
    EXPECT_EQ (entries.at ("Big Muff Nano").loudness, std::optional<double> (-20.0));
    EXPECT_FALSE (entries.at ("Tonight").loudness.has_value());
}

TEST_F (LocalLibraryTest, FilesTheLoadersRefuseAreListedWithTheirReasons)
{
    const auto entries = scan();
    for (const auto* name : { "Broken", "Torn", "Setlist" })
    {
        ASSERT_EQ (entries.count (name), 1u) << name;
        EXPECT_FALSE (entries.at (name).valid) << name;
        EXPECT_TRUE (entries.at (name).error.isNotEmpty()) << name;
    }
    // A refused file still gets a kind: amp for the broken model, IR for the torn WAV.
    EXPECT_EQ (entries.at ("Broken").kind, "amp");
    EXPECT_EQ (entries.at ("Torn").kind, "IR");
    EXPECT_EQ (entries.count ("notes"), 0u);
    EXPECT_EQ (entries.count (".hidden"), 0u);
}

TEST_F (LocalLibraryTest, TheLoadedModelsFolderIsReadOnceAndOnlyOutsideTheLibrary)
{
    const LibraryFolders library (folder.file ("Library"), false);
    // The library alone gives three folders. A loaded model outside it adds its own folder as a
    // fourth; a loaded model inside it adds none, and so does no loaded model.
    EXPECT_EQ (localScanFolders (library, loaded).size(), 4u);
    EXPECT_EQ (localScanFolders (library, models().getChildFile ("Fuzz/Big Muff Nano.nam")).size(), 3u);
    EXPECT_EQ (localScanFolders (library, {}).size(), 3u);
}

TEST_F (LocalLibraryTest, SourcesTellDownloadsAndShippedFilesFromThePlayersOwn)
{
    const auto r = rules();
    struct Case { juce::File file; LocalSource expected; };
    // A .nam file directly in the models folder whose name ends in a hyphen and a hex run counts
    // as downloaded with two or eight digits. It stays own with nine digits or a non-hex word, in
    // a subfolder, or with another extension. Anything under the shipped folder is shipped.
    const Case cases[] = {
        { models().getChildFile ("Tone-9f.nam"), LocalSource::downloaded },
        { models().getChildFile ("Tone-0123abcd.nam"), LocalSource::downloaded },
        { models().getChildFile ("Tone-0123abcde.nam"), LocalSource::own }, // nine digits: no address hash
        { models().getChildFile ("Tone-Final.nam"), LocalSource::own },
        { models().getChildFile ("Sub/Tone-9f.nam"), LocalSource::own },
        { models().getChildFile ("Tone-9f.json"), LocalSource::own },
        { folder.file ("Shipped/Default.nam"), LocalSource::shipped },
    };
    for (const auto& c : cases)
        EXPECT_EQ (r.sourceOf (c.file), c.expected) << c.file.getFullPathName();
}

TEST_F (LocalLibraryTest, TheCommandPrintsTheSameListingAsJson)
{
    // The same library and loaded model as scan(), so the JSON must list the same nine entries.
    const auto run = test::runRenderTool ({ "library", "local", "--library", folder.file ("Library").getFullPathName(), "--model",
                                            loaded.getFullPathName() },
                                          false);
    ASSERT_EQ (run.exitCode, 0) << run.output;
    const auto listing = juce::JSON::parse (juce::String (run.output));
    ASSERT_TRUE (listing.isArray()) << run.output;
    ASSERT_EQ (listing.size(), 9);
    std::map<juce::String, juce::var> byName;
    for (const auto& item : *listing.getArray())
        byName[item["name"].toString()] = item;
    const auto& plexi = byName["Plexi Standard"];
    // Plexi is expected to carry all ten keys, error included, even though it loaded.
    for (const auto* key : { "name", "path", "kind", "architecture", "size", "sampleRate", "loudness", "source", "valid", "error" })
        EXPECT_TRUE (plexi.hasProperty (key)) << key;
    EXPECT_EQ (plexi["path"].toString(), models().getChildFile ("Plexi Standard.nam").getFullPathName());
    EXPECT_EQ (plexi["kind"].toString(), "amp");
    EXPECT_EQ (plexi["size"].toString(), "Standard");
    EXPECT_EQ ((double) plexi["sampleRate"], 48000.0);
    EXPECT_EQ ((double) plexi["loudness"], -12.5);
    EXPECT_TRUE ((bool) plexi["valid"]);
    // A missing loudness comes out as void, not as 0.
    EXPECT_TRUE (byName["Tonight"]["loudness"].isVoid());
    EXPECT_FALSE ((bool) byName["Broken"]["valid"]);
    EXPECT_TRUE (byName["Broken"]["error"].toString().isNotEmpty());
    EXPECT_EQ (byName["Clean Twin-1a2b3c4d"]["source"].toString(), "downloaded");

    // A library folder that does not exist makes the command exit with code 2 and name the problem
    // in its output.
    const auto missing = test::runRenderTool ({ "library", "local", "--library", folder.file ("Nowhere").getFullPathName() });
    EXPECT_EQ (missing.exitCode, 2);
    EXPECT_NE (missing.output.find ("no library folder"), std::string::npos) << missing.output;
}
} // namespace
} // namespace rigforge
