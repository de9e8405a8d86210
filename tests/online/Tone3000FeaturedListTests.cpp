// The curated featured list: reading and checking "featured.json", its picks and variants, and
// choosing a pick we ship, which loads without network or login.

#include "content/assets/DefaultModel.h"
#include "online/OnlineTestSupport.h"
#include "online/Tone3000DownloadName.h"
#include "support/Waits.h"

using namespace rigforge;
using namespace rigforge::test;

// Fixture for the featured-list tests: each test gets a processor whose featured list is read from
// a resources/tone3000 folder inside the test's temporary folder, and the tests write that
// folder's featured.json themselves.
class Tone3000Featured_ : public OnlineTest
{
public:
    // Points the processor at the fixture's own resource folder, so the loader reads the
    // featured.json each test writes and not the list found beside the build, which the last test
    // reads by leaving this call out.
    void SetUp() override
    {
        OnlineTest::SetUp();
        processor->setTone3000ResourceFolder (resources());
    }

    juce::File resources() const { return folder.file ("resources/tone3000"); }
    juce::File listFile() const { return resources().getChildFile ("featured.json"); }
    // Writes the same file that listFile() names, given relative to the temporary folder,
    // replacing any earlier contents.
    void writeList (const juce::String& text) const { folder.write ("resources/tone3000/featured.json", text); }

    // Sets error to "stale" before each load, so every check on error sees text the loader wrote:
    // a successful load has to clear it to "" and a failing one has to replace it.
    std::vector<Tone3000ResultGroupInfo> load()
    {
        error = "stale";
        return processor->loadTone3000FeaturedList (error);
    }

    // The loader's message from the last load(); empty after a successful load.
    juce::String error;
};

// Each row breaks the list a different way and checks three things: no groups come back, error
// holds the expected text, and the status message keeps the value set before loading. Only a
// successful load writes a status, as the next test shows.
TEST_F (Tone3000Featured_, ErrorsLeaveTheStatusAlone)
{
    const auto path = listFile().getFullPathName();
    // One failure case: a name for the trace, a setUp that builds the broken state, and the exact
    // error expected.
    struct Row
    {
        const char* name;
        std::function<void (Tone3000Featured_&)> setUp;
        juce::String error;
    };
    // A directory standing at the file's path gets the same "missing" text as no file at all. In
    // the last row no item can be downloaded: a title-only object, a bare number, and a modelUrl "
    // n/a ", which counts as absent once trimmed, just as a title of "n/a" does in the next test.
    const std::vector<Row> rows {
        { "missing", [] (auto&) {}, "Featured list file is missing: " + path },
        { "a folder", [] (Tone3000Featured_& t) { t.listFile().createDirectory(); }, "Featured list file is missing: " + path },
        { "blank", [] (Tone3000Featured_& t) { t.writeList (" \n\t "); }, "Featured list file is empty or unreadable: " + path },
        { "root is a list", [] (Tone3000Featured_& t) { t.writeList ("[1, 2]"); }, "Featured list root object is invalid." },
        { "no items", [] (Tone3000Featured_& t) { t.writeList (R"({"maxResults": 3})"); }, "Featured list must contain an 'items' array." },
        { "items not a list", [] (Tone3000Featured_& t) { t.writeList (R"({"items": {"a": 1}})"); }, "Featured list must contain an 'items' array." },
        { "nothing downloadable", [] (Tone3000Featured_& t) { t.writeList (R"({"items": [{"title": "x"}, 3, {"modelUrl": " n/a "}]})"); },
          "Featured list is empty or missing downloadable model URLs." },
    };
    for (const auto& row : rows)
    {
        SCOPED_TRACE (row.name);
        // Removes and recreates the resource folder so each row starts from an empty folder.
        // Otherwise the previous row's file or directory would decide this row's outcome.
        resources().deleteRecursively();
        resources().createDirectory();
        row.setUp (*this);
        // Sets a known status before loading, so the check after the load proves a failing load
        // leaves the status untouched.
        processor->setStatusMessage ("before");
        EXPECT_TRUE (load().empty());
        EXPECT_EQ (error, row.error);
        EXPECT_EQ (processor->getStatusMessage(), "before");
    }

    // Malformed JSON is checked outside the rows because its message embeds the parser's own text.
    // The test pins only the prefix, the path at the end, and that something stands between them.
    writeList (R"({"items": [}")");
    EXPECT_TRUE (load().empty());
    EXPECT_TRUE (error.startsWith ("Featured list JSON parse failed (")) << error;
    EXPECT_TRUE (error.endsWith ("): " + path)) << error;
    EXPECT_GT (error.length(), juce::String ("Featured list JSON parse failed (): " + path).length()); // the parser's message
}

// Four items with maxResults 80. The first item's "n/a" title and "-" creator count as absent, its
// size " standard " is trimmed, and its downloadsCount string "12" reads as 12. Of its five
// variants, the third repeats the first one's address in another case and is dropped as a
// duplicate, and the string is skipped. That leaves three variants.
TEST_F (Tone3000Featured_, PicksVariantsAndWhatTheyInherit)
{
    writeList (R"({"maxResults": 80, "items": [
        {"title": "n/a", "creatorName": "-", "description": "Base", "gear": "amp", "size": " standard ", "downloadsCount": "12",
         "favoritesCount": 3, "toneUrl": "/tones/p", "modelUrl": "/m/base.nam",
         "variants": [{"modelName": "A", "size": "lite", "modelUrl": "https://cdn.test/a.nam"},
                      {"id": "own", "title": "Own title", "modelUrl": "/m/b.nam", "favoritesCount": 9},
                      {"modelUrl": "HTTPS://CDN.TEST/A.NAM"},
                      "not an object",
                      {"modelName": "C", "modelUrl": "relative/c.nam"}]},
        {"title": "Models", "variants": "nope", "models": [{"modelUrl": "https://cdn.test/m1.nam"}]},
        {"title": "Dropped", "modelUrl": "https://cdn.test/a.nam"},
        {"title": "Itself", "creatorName": "Me", "modelUrl": "https://cdn.test/self.nam", "size": "feather"}
    ]})");
    const auto groups = load();
    ASSERT_EQ (groups.size(), 3u) << error;
    EXPECT_EQ (error, "");
    // 5 models is 3 from the first pick plus 1 each from the other two, over the 3 picks that keep
    // any address.
    EXPECT_EQ (processor->getStatusMessage(), "Tone3000 featured: loaded 5 curated models across 3 featured picks");

    const auto& first = groups[0];
    EXPECT_EQ (first.groupKey, "featured-1");
    EXPECT_EQ (first.id, "featured-1");
    EXPECT_EQ (first.title, "Featured Model");
    EXPECT_EQ (first.creatorName, "Featured");
    // A toneUrl starting with "/" is joined to the service's site address.
    EXPECT_EQ (first.toneUrl, server.siteAddress() + "/tones/p");
    EXPECT_EQ (first.modelsCount, 3); // missing: the number of variants
    ASSERT_EQ (first.variants.size(), 3u);
    // Variant A has no id, so it gets one from its pick and its position. It inherits the pick's
    // title, description and counts, and keeps its own modelName and size.
    const auto& a = first.variants[0];
    EXPECT_EQ (a.id, "featured-1-variant-1");
    EXPECT_EQ (a.title, "Featured Model");
    EXPECT_EQ (a.modelName, "A");
    EXPECT_EQ (a.size, "lite");
    EXPECT_EQ (a.description, "Base");
    EXPECT_EQ (a.downloadsCount, 12);
    EXPECT_EQ (a.favoritesCount, 3);
    // Variant B keeps its own id, title and favoritesCount (9 over the pick's 3). It takes the
    // pick's trimmed size, and its "/m/b.nam" is joined to the site address.
    const auto& b = first.variants[1];
    EXPECT_EQ (b.id, "own");
    EXPECT_EQ (b.title, "Own title");
    EXPECT_EQ (b.modelName, ""); // not inherited
    EXPECT_EQ (b.size, "standard");
    EXPECT_EQ (b.favoritesCount, 9);
    EXPECT_EQ (b.modelUrl, server.siteAddress() + "/m/b.nam");
    EXPECT_EQ (first.variants[2].id, "featured-1-variant-3"); // the variant's position in its group
    // An address with no leading "/" is kept exactly as written, unlike "/m/b.nam" above.
    EXPECT_EQ (first.variants[2].modelUrl, "relative/c.nam");
    // The labels are the pick's distinct variant sizes with a capital first letter: "lite" and
    // "standard" give "Lite" and "Standard".
    EXPECT_EQ (first.sizeLabels, juce::StringArray ({ "Lite", "Standard" }));

    // Its "variants" value is a string, not a list, so the pick's "models" array supplies its one
    // variant.
    EXPECT_EQ (groups[1].id, "featured-2");
    ASSERT_EQ (groups[1].variants.size(), 1u);
    EXPECT_EQ (groups[1].variants[0].modelUrl, "https://cdn.test/m1.nam");

    // The ids keep each item's position in the file, so after "Dropped" falls out the fourth item
    // is still "featured-4".
    EXPECT_EQ (groups[2].title, "Itself"); // "Dropped" lost its only address to the first pick
    EXPECT_EQ (groups[2].id, "featured-4");
    ASSERT_EQ (groups[2].variants.size(), 1u);
    // A pick with no variants becomes its own single variant, which takes the pick's id with no
    // "-variant-" suffix.
    EXPECT_EQ (groups[2].variants[0].id, "featured-4");
    // "feather" becomes "Feather", so labels are built from whatever size the list gives.
    EXPECT_EQ (groups[2].sizeLabels, juce::StringArray ({ "Feather" }));
}

// There are 85 picks, each with its own address, so only maxResults limits the count. Missing
// gives 1, 500 is clamped to 80, the string "7" is not taken as a number and gives 1, 2.9 gives 2,
// and -4 gives 1.
TEST_F (Tone3000Featured_, MaxResultsIsClampedAndMissingMeansOne)
{
    juce::StringArray picks;
    for (int i = 0; i < 85; ++i)
        picks.add ("{\"modelUrl\": \"https://cdn.test/" + juce::String (i) + ".nam\"}");
    const auto items = "\"items\": [" + picks.joinIntoString (", ") + "]";
    for (const auto& [prefix, count] : { std::pair<juce::String, size_t> { "", 1 }, { "\"maxResults\": 500, ", 80 },
                                         { "\"maxResults\": \"7\", ", 1 }, { "\"maxResults\": 2.9, ", 2 }, { "\"maxResults\": -4, ", 1 } })
    {
        // Each round rewrites the whole file, so no earlier round's maxResults carries over.
        writeList ("{" + prefix + items + "}");
        EXPECT_EQ (load().size(), count) << prefix;
    }
}

TEST_F (Tone3000Featured_, APickWeShipLoadsWithoutNetworkOrLogin)
{
    ASSERT_TRUE (resources().getChildFile ("models").createDirectory());
    // Places the default model in the resource folder under the name the first pick refers to, as
    // a shipped file would be.
    ASSERT_TRUE (getDefaultModelFile().copyFileTo (resources().getChildFile ("models/Zarav Clean.nam")));
    // Four local picks: a file that exists, one that climbs out of the folder with "..", an
    // absolute path, and a file that is not there.
    writeList (R"({"maxResults": 5, "items": [
        {"id": "clean", "title": "Zarav Clean", "size": "lite", "modelUrl": "file:models/Zarav Clean.nam"},
        {"id": "escape", "title": "Escape", "modelUrl": "file:../secret.nam"},
        {"id": "absolute", "title": "Absolute", "modelUrl": "file:/etc/hostname"},
        {"id": "gone", "title": "Gone", "modelUrl": "file:models/Gone.nam"}]})");
    // A real file sits where "../secret.nam" points, so the escaping pick's failure below cannot
    // come from the file being absent.
    folder.write ("resources/secret.nam", "outside the folder");
    const auto groups = load();
    // All four load as picks, so file: addresses are checked when downloaded, not when the list is
    // read.
    ASSERT_EQ (groups.size(), 4u);

    // No key, no session, and a service nobody answers at: a shipped pick needs none of them.
    processor->setTone3000SiteAddress ("http://127.0.0.1:1");
    // A file: address is kept verbatim and is not joined to the site address.
    const auto& clean = groups[0].variants[0];
    EXPECT_EQ (clean.modelUrl, "file:models/Zarav Clean.nam");
    processor->startTone3000Download (clean);
    ASSERT_TRUE (processor->waitForTone3000Download (30000));
    ASSERT_TRUE (processor->waitForAssetLoads (rigforge::test::kLoadWaitMs));
    const auto target = folder.file ("library/Models").getChildFile (tone3000DownloadFileName (clean));
    // The expected name is the title with its space turned into "-", then the size, then the hash
    // of the model address.
    EXPECT_EQ (target.getFileName(), "Zarav-Clean-lite-" + tone3000AddressHash (clean.modelUrl) + ".nam");
    ASSERT_TRUE (target.existsAsFile());
    EXPECT_TRUE (target.hasIdenticalContentTo (resources().getChildFile ("models/Zarav Clean.nam")));
    EXPECT_TRUE (processor->getStatusMessage().startsWith ("Model loaded: ")) << processor->getStatusMessage();
    {
        // Reads the loaded model path under the rig state's lock.
        const StateLock::ScopedLockType lock (processor->getRigState().stateLock);
        EXPECT_EQ (processor->getRigState().assets.modelPath, target.getFullPathName());
    }
    // The shipped pick was copied without a single request reaching the test server.
    EXPECT_TRUE (server.requests().isEmpty());

    // The three other picks fail with the same "missing" message whether the path escapes the
    // folder, is absolute, or names no file.
    for (size_t i = 1; i < groups.size(); ++i)
    {
        const auto& pick = groups[i].variants[0];
        SCOPED_TRACE (pick.title);
        processor->startTone3000Download (pick);
        ASSERT_TRUE (processor->waitForTone3000Download (30000));
        EXPECT_EQ (processor->getStatusMessage(), "Tone3000 download failed: Featured model file is missing: " + pick.modelUrl);
    }
    // Only the shipped pick's copy landed in library/Models; no refused pick left a file behind.
    EXPECT_EQ (folder.file ("library/Models").getNumberOfChildFiles (juce::File::findFiles), 1);
}

// Builds its own isolated processor with the library in a temporary folder. It makes no
// setTone3000ResourceFolder call, so the loader reads the list from its default place.
TEST (Tone3000FeaturedShipped, TheShippedListOffersOurTwoModelsAsLocalFiles)
{
    rigforge::test::TemporaryFolder folder;
    auto options = ProcessorOptions::isolated();
    options.libraryDirectory = folder.path();
    RigforgeAudioProcessor processor (options);
    juce::String error;
    const auto groups = processor.loadTone3000FeaturedList (error); // found beside the build
    ASSERT_EQ (groups.size(), 2u) << error;
    EXPECT_EQ (groups[0].variants[0].modelUrl, "file:models/Zarav Clean.nam");
    EXPECT_EQ (groups[1].variants[0].modelUrl, "file:models/Zarav High Gain.nam");
    for (const auto& group : groups)
    {
        EXPECT_TRUE (group.toneUrl.isEmpty()); // no invented addresses
        ASSERT_EQ (group.variants.size(), 1u);
        EXPECT_EQ (group.sizeLabels, juce::StringArray ({ "Lite" }));
    }
}
