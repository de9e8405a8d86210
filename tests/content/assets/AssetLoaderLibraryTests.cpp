// Where loaded files end up and how they are found again: copies in the library folders, the
// bookmarks that remember them, and the default model from the application's resources.

#include <gtest/gtest.h>

#include "content/assets/AssetTestSupport.h"
#include "content/assets/DefaultModel.h"
#include "content/autolevel/ModelAutoLevel.h"
#include "platform/Bookmarks.h"
#include "support/Signals.h"

namespace
{
using namespace rigforge;
using namespace rigforge::test;

// One row per asset kind. Member pointers pick the fixture's library folder getter and the state's
// path and bookmark fields, so one loop can test all three kinds.
struct KindCase
{
    AssetKind kind;
    const char* fileName;
    juce::File (LoaderFixture::*folder)() const;
    juce::String AssetState::*path;
    SharedBlock AssetState::*bookmark;
};

const KindCase kinds[] = {
    { AssetKind::model, "amp.nam", &LoaderFixture::models, &AssetState::modelPath, &AssetState::modelBookmark },
    { AssetKind::impulseResponse, "cab.wav", &LoaderFixture::irs, &AssetState::irPath, &AssetState::irBookmark },
    { AssetKind::cabinetModel, "cab.nam", &LoaderFixture::cabs, &AssetState::cabNamPath, &AssetState::cabNamBookmark },
};

/** A file of the kind, whose size grows with `variant`. */
juce::File writeAsset (AssetKind kind, const juce::File& file, int variant)
{
    // Variant changes the size of the file: the IR gets 16 + variant samples, and a model gets a
    // metadata name of variant 'x' characters. Variants 1 and 40 therefore differ in size.
    if (kind == AssetKind::impulseResponse)
        return writeFloatWav (file, impulse (16 + variant), 48000);
    auto document = identityModelDocument();
    document["metadata"] = { { "name", std::string ((size_t) variant, 'x') } };
    return writeModel (file, document);
}

// The bookmark is taken by value and moved into whichever load call matches the kind.
void load (LoaderFixture& f, AssetKind kind, const juce::File& file, juce::MemoryBlock bookmark = {})
{
    if (kind == AssetKind::model)
        f.loader.loadModelAsync (file.getFullPathName(), std::move (bookmark), false);
    else if (kind == AssetKind::impulseResponse)
        f.loader.loadIrAsync (file.getFullPathName(), std::move (bookmark), false, true);
    else
        f.loader.loadCabNamAsync (file.getFullPathName(), std::move (bookmark), false, true);
    // Waits for the asynchronous load, so the checks that follow see its result.
    f.settle();
}

/** Points the working folder elsewhere for one test: the last place the default model is looked for. */
class ScopedWorkingFolder
{
public:
    // The previous working folder is remembered here and restored in the destructor, so later
    // tests see the original one.
    explicit ScopedWorkingFolder (const juce::File& folder) : previous (juce::File::getCurrentWorkingDirectory())
    {
        folder.setAsCurrentWorkingDirectory();
    }
    ~ScopedWorkingFolder() { previous.setAsCurrentWorkingDirectory(); }

private:
    juce::File previous;
};

TEST (AssetLoaderLibrary, FilesAreCopiedOnceReusedAtTheSameSizeAndReplacedAtAnother)
{
    for (const auto& k : kinds)
    {
        LoaderFixture f;
        const auto original = writeAsset (k.kind, f.folder.file ("Downloads").getChildFile (k.fileName), 1);
        // The expected copy has the same name and sits in the library folder for this kind.
        const auto copy = (f.*k.folder)().getChildFile (k.fileName);

        load (f, k.kind, original);
        ASSERT_TRUE (copy.existsAsFile()) << k.fileName;
        EXPECT_EQ (f.locked ([&] (AssetState& a) { return a.*k.path; }), copy.getFullPathName());
        // The stored bookmark must be one this platform's bookmark code recognises.
        EXPECT_TRUE (f.locked ([&] (AssetState& a) { return security::isRecognisedBookmark (a.*k.bookmark); }));

        // The same file again: the copy is used as it is.
        const auto marked = juce::Time (2001, 0, 1, 0, 0);
        // A fixed modification time marks the copy, so rewriting it on the next load would show up
        // as a changed time.
        copy.setLastModificationTime (marked);
        load (f, k.kind, original);
        // An unchanged time shows the existing copy was reused and not written again.
        EXPECT_EQ (copy.getLastModificationTime(), marked) << k.fileName;

        // Another file of that name and another size replaces the copy.
        const auto other = writeAsset (k.kind, f.folder.file ("Elsewhere").getChildFile (k.fileName), 40);
        load (f, k.kind, other);
        // Equal sizes show the copy was overwritten by the other file, while the stored path still
        // names the library copy.
        EXPECT_EQ (copy.getSize(), other.getSize()) << k.fileName;
        EXPECT_EQ (f.locked ([&] (AssetState& a) { return a.*k.path; }), copy.getFullPathName());
    }
}

TEST (AssetLoaderLibrary, FilesInTheirFolderStayWhereTheyAre)
{
    LoaderFixture f;
    // The model already lies inside the models folder (in a subfolder), so it is loaded where it
    // is and not copied to the folder's top.
    const auto inPlace = writeModel (f.models().getChildFile ("Sub").getChildFile ("amp.nam"), identityModelDocument());
    load (f, AssetKind::model, inPlace);
    EXPECT_EQ (f.locked ([] (AssetState& a) { return a.modelPath; }), inPlace.getFullPathName());
    EXPECT_FALSE (f.models().getChildFile ("amp.nam").exists());
    // The last browse folder becomes the model's own folder.
    EXPECT_EQ (f.state.settings.lastModelBrowseDir, inPlace.getParentDirectory().getFullPathName());
}

TEST (AssetLoaderLibrary, AMovedLibraryFileIsFoundByItsBookmark)
{
    LoaderFixture f;
    const auto first = writeModel (f.models().getChildFile ("amp.nam"), identityModelDocument());
    // The bookmark is made before the move, so the load below starts from a stale path.
    const auto bookmark = security::createBookmark (first.getFullPathName());
    const auto moved = f.models().getChildFile ("Renamed").getChildFile ("amp renamed.nam");
    moved.getParentDirectory().createDirectory();
    ASSERT_TRUE (first.moveFileTo (moved));

    // The old path and its bookmark are given. The bookmark resolves to the moved file, and the
    // status names the new file.
    load (f, AssetKind::model, first, bookmark);
    EXPECT_EQ (f.state.getStatusMessage(), juce::String ("Model loaded: amp renamed.nam") + kIdentityModelCal);
    EXPECT_EQ (f.locked ([] (AssetState& a) { return a.modelPath; }), moved.getFullPathName());

    // The stored bookmark now leads straight to the new place.
    juce::String path, error;
    juce::MemoryBlock refreshed;
    const auto stored = f.locked ([] (AssetState& a) { return a.modelBookmark; });
    // The stored bookmark is resolved again and must lead straight to the moved file.
    EXPECT_NE (security::resolveBookmark (stored, path, refreshed, error), nullptr) << error;
    EXPECT_EQ (path, moved.getFullPathName());
}

TEST (AssetLoaderLibrary, ABookmarkFromElsewhereFallsBackToThePath)
{
    LoaderFixture f;
    const auto model = writeModel (f.folder.file ("in/amp.nam"), identityModelDocument());
    // Bytes that are not in this platform's bookmark form. The load ignores them and opens the
    // plain path.
    const char foreign[] = "bookdata\x01\x02 from another platform";
    load (f, AssetKind::model, model, juce::MemoryBlock (foreign, sizeof (foreign)));
    EXPECT_EQ (f.state.getStatusMessage(), juce::String ("Model loaded: amp.nam") + kIdentityModelCal);
}

TEST (AssetLoaderLibrary, ABookmarkThatNoLongerResolvesKeepsThePreviousModelPlaying)
{
    LoaderFixture f;
    load (f, AssetKind::model, writeModel (f.folder.file ("in/first.nam"), identityModelDocument()));
    const auto playing = f.locked ([] (AssetState& a) { return a.ampModel; });

    const auto gone = writeModel (f.folder.file ("in/gone.nam"), identityModelDocument());
    const auto bookmark = security::createBookmark (gone.getFullPathName());
    gone.deleteFile();
    load (f, AssetKind::model, gone, bookmark);
    // A bookmark that fails to resolve leaves the load failed and the previously playing model
    // object in place.
    EXPECT_TRUE (f.state.getStatusMessage().startsWith ("Model load failed: bookmark access denied ("));
    EXPECT_EQ (f.locked ([] (AssetState& a) { return a.ampModel; }), playing);
}

/** The auto-level words for the gain the load stored (levelled with the built-in cabinet). */
juce::String storedModelCal (LoaderFixture& f)
{
    return " (Model cal " + formatGainDb (f.state.assets.autoLevelGainDb.load()) + ")";
}

class DefaultModelLoading : public ::testing::Test
{
protected:
    TemporaryFolder resources;
    // resources is declared above this member, so the folder exists when this path is built from
    // it.
    juce::File defaultModel = resources.file ("resources/default-models").getChildFile (kDefaultModelFileName);
    std::unique_ptr<ScopedWorkingFolder> workingFolder;

    void SetUp() override
    {
        writeModel (defaultModel, identityModelDocument ({}, "amp"));
        workingFolder = std::make_unique<ScopedWorkingFolder> (resources.path());
        // If the application finds its own default model before this one, the tests below would
        // check the wrong file, so they are skipped.
        if (getDefaultModelFile() != defaultModel)
            GTEST_SKIP() << "the application's own default model comes first here";
    }
};

TEST_F (DefaultModelLoading, ACopyInTheModelsFolderPlaysTheOneFromTheResources)
{
    LoaderFixture f;
    // A copy with a different gear type sits in the models folder under the default model's name.
    const auto copy = writeModel (f.models().getChildFile (kDefaultModelFileName), identityModelDocument ({}, "full_rig"));
    load (f, AssetKind::model, copy);

    EXPECT_EQ (f.state.getStatusMessage(), "Model loaded: Duzerarazi Zarav.nam" + storedModelCal (f));
    // The file from the resources plays instead of the copy in the library.
    EXPECT_EQ (f.locked ([] (AssetState& a) { return a.modelPath; }), defaultModel.getFullPathName());
    // The default model always brings the built-in cabinet, whatever its copy said.
    EXPECT_EQ (f.locked ([] (AssetState& a) { return a.irPath; }), kSyntheticCabMarker);
    // Only the copy written above is in the folder, so loading it imported nothing.
    EXPECT_EQ (f.models().getNumberOfChildFiles (juce::File::findFiles), 1); // nothing imported
}

TEST_F (DefaultModelLoading, LoadsOnlyWhenNoModelIsSetAndAfterAReset)
{
    LoaderFixture f;
    // No model is set, so the default loads and the launch flag is cleared.
    f.loader.loadDefaultModelIfNone();
    f.settle();
    EXPECT_EQ (f.locked ([] (AssetState& a) { return a.modelPath; }), defaultModel.getFullPathName());
    EXPECT_FALSE (f.state.settings.loadDefaultModelOnLaunch);

    const auto other = writeModel (f.folder.file ("in/amp.nam"), identityModelDocument());
    load (f, AssetKind::model, other);
    // A model is set now, so this call starts no load at all.
    f.loader.loadDefaultModelIfNone();
    EXPECT_FALSE (f.loader.isLoading (AssetKind::model));
    EXPECT_EQ (f.locked ([] (AssetState& a) { return a.modelPath; }), f.models().getChildFile ("amp.nam").getFullPathName());

    // Reset clears the model and turns the launch flag back on, so the default model loads again
    // without any further call.
    f.loader.resetRig();
    const auto status = f.settle();
    EXPECT_EQ (status, "Model loaded: Duzerarazi Zarav.nam" + storedModelCal (f));
    EXPECT_EQ (f.locked ([] (AssetState& a) { return a.modelPath; }), defaultModel.getFullPathName());
}
} // namespace
