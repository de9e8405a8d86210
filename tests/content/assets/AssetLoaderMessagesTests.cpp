// The status line of every load outcome, word for word, the typed outcome that goes with it, and
// the rules around running loads: one at a time per kind, stale loads publish nothing, restores
// hold back the standalone save.

#include <gtest/gtest.h>

#include "content/assets/AssetTestSupport.h"
#include "content/assets/ModelLoadJob.h"
#include "platform/Bookmarks.h"
#include "support/ConsoleCapture.h"
#include "support/Signals.h"

namespace
{
using namespace rigforge;
using namespace rigforge::test;

// One row of the load table: how to make the file, which kind of load to start on it, and the
// status line the load must end with.
struct LoadCase
{
    // Printed with every failed expectation so a failure names its row.
    const char* name;
    // Chooses the loader entry point in startLoad and the per-kind outcome the test reads back.
    AssetKind kind;
    /** Makes the file to load in the fixture's folder; returns its path and bookmark. */
    std::function<std::pair<juce::String, juce::MemoryBlock> (LoaderFixture&)> prepare;
    // The whole status line, or only its start when continues is set; whether it contains "load
    // failed:" also decides which typed outcome the test expects.
    const char* expected;
    /** The message goes on with a reason from the system or a library. */
    bool continues = false;
};

// The bookmark stays empty, so the load has only the path to go by.
std::pair<juce::String, juce::MemoryBlock> plainPath (const juce::File& file) { return { file.getFullPathName(), {} }; }

// The model is written and bookmarked while it exists, then deleted, so the bookmark names a file
// that is gone; rows pair it with an empty path and expect "bookmark access denied".
juce::MemoryBlock bookmarkOfDeletedFile (LoaderFixture& f)
{
    auto gone = writeModel (f.folder.file ("gone.nam"), identityModelDocument());
    auto bookmark = security::createBookmark (gone.getFullPathName());
    gone.deleteFile();
    return bookmark;
}

// Every load started here passes false as the third argument, the flag the restore test sets to
// true to make a restore load; IR and cab loads also pass true as their last argument.
void startLoad (AssetLoader& loader, AssetKind kind, const juce::String& path, juce::MemoryBlock bookmark)
{
    switch (kind)
    {
        case AssetKind::model: return loader.loadModelAsync (path, std::move (bookmark), false);
        case AssetKind::impulseResponse: return loader.loadIrAsync (path, std::move (bookmark), false, true);
        case AssetKind::cabinetModel: return loader.loadCabNamAsync (path, std::move (bookmark), false, true);
    }
}

// Rows marked true at the end fix only the start of the message, because the rest is a reason from
// the system or a library and is not spelled out here.
const LoadCase loadCases[] = {
    { "model loaded", AssetKind::model,
      [] (LoaderFixture& f) { return plainPath (writeModel (f.folder.file ("in/amp.nam"), identityModelDocument())); },
      "Model loaded: amp.nam (Model cal +3.9 dB)" }, // the words of kIdentityModelCal
    { "model missing", AssetKind::model, [] (LoaderFixture& f) { return plainPath (f.folder.file ("missing.nam")); },
      "Model load failed: file not found" },
    { "model path is a folder", AssetKind::model,
      [] (LoaderFixture& f) { f.folder.file ("dir.nam").createDirectory(); return plainPath (f.folder.file ("dir.nam")); },
      "Model load failed: file not found" },
    { "model path empty", AssetKind::model, [] (LoaderFixture&) { return std::pair<juce::String, juce::MemoryBlock> {}; },
      "Model load failed: file not found" },
    { "model without weights", AssetKind::model,
      [] (LoaderFixture& f) {
          // Only the weights key is removed, so the file is still valid JSON and the load fails on
          // the missing weights, not on parsing.
          auto document = identityModelDocument();
          document.erase ("weights");
          return plainPath (writeModel (f.folder.file ("noweights.nam"), document));
      },
      "Model load failed: Corrupted model file is missing weights." },
    { "model too old", AssetKind::model,
      [] (LoaderFixture& f) {
          auto document = identityModelDocument();
          // 0.4.9 is just under 0.5.0, the earliest version the expected message names.
          document["version"] = "0.4.9";
          return plainPath (writeModel (f.folder.file ("old.nam"), document));
      },
      "Model load failed: Model config is an unsupported version 0.4.9. The earliest supported version is 0.5.0. Try either "
      "converting the model to a more recent version, or update your version of the NAM plugin." },
    { "model with two outputs", AssetKind::model,
      [] (LoaderFixture& f) {
          auto document = identityModelDocument();
          // Two outputs make the head wider: the five identity weights become seven (two head
          // weights and two head biases), so the load gets as far as the channel check.
          document["config"]["out_channels"] = 2;
          document["weights"] = { 0.0f, 1.0f, 0.0f, 1.0f, 1.0f, 0.0f, 0.0f };
          return plainPath (writeModel (f.folder.file ("stereo.nam"), document));
      },
      "Model load failed: only models with one input and one output channel can be played" },
    { "model bookmark gone", AssetKind::model, [] (LoaderFixture& f) { return std::pair { juce::String(), bookmarkOfDeletedFile (f) }; },
      "Model load failed: bookmark access denied (", true },
    { "IR loaded", AssetKind::impulseResponse,
      [] (LoaderFixture& f) { return plainPath (writeFloatWav (f.folder.file ("in/cab.wav"), impulse (64), 48000)); },
      "IR loaded: cab.wav" },
    { "IR missing", AssetKind::impulseResponse, [] (LoaderFixture& f) { return plainPath (f.folder.file ("missing.wav")); },
      "IR load failed: file not found" },
    { "IR not a WAV file", AssetKind::impulseResponse,
      [] (LoaderFixture& f) { return plainPath (f.folder.write ("cab.aiff", "FORM....AIFF")); },
      "IR load failed: unreadable or unsupported file" },
    { "IR bookmark gone", AssetKind::impulseResponse,
      [] (LoaderFixture& f) { return std::pair { juce::String(), bookmarkOfDeletedFile (f) }; }, "IR load failed: bookmark access denied (", true },
    { "cab model loaded", AssetKind::cabinetModel,
      [] (LoaderFixture& f) { return plainPath (writeModel (f.folder.file ("in/cab.nam"), identityModelDocument())); },
      "Cab NAM loaded: cab.nam" },
    { "cab model missing", AssetKind::cabinetModel, [] (LoaderFixture& f) { return plainPath (f.folder.file ("missing.nam")); },
      "Cab NAM load failed: Config file doesn't exist!\n" },
    { "cab model not JSON", AssetKind::cabinetModel,
      [] (LoaderFixture& f) { return plainPath (f.folder.write ("broken.nam", "{ \"version\": ")); },
      "Cab NAM load failed: [json.exception.parse_error.", true },
    { "cab model bookmark gone", AssetKind::cabinetModel,
      [] (LoaderFixture& f) { return std::pair { juce::String(), bookmarkOfDeletedFile (f) }; },
      "Cab NAM load failed: bookmark access denied (", true },
};

// Checks each row's status text and that the typed outcome agrees with it.
TEST (AssetLoaderMessages, EverySuccessAndFailureSaysWhatHappened)
{
    for (const auto& c : loadCases)
    {
        // A fresh fixture for each row, so no row sees another's files, outcomes or status.
        LoaderFixture f;
        auto [path, bookmark] = c.prepare (f);
        startLoad (f.loader, c.kind, path, std::move (bookmark));
        // settle blocks until the loader is idle (at most 20 s) and returns the status line left
        // behind.
        const auto status = f.settle();
        const juce::String expected (c.expected);
        // The length check means a prefix row fails if the reason after the prefix is empty.
        if (c.continues)
            EXPECT_TRUE (status.startsWith (expected) && status.length() > expected.length()) << c.name << ": " << status;
        else
            EXPECT_EQ (status, expected) << c.name;
        // The typed outcome says what the words say.
        const auto outcome = expected.contains ("load failed:") ? LoadOutcome::failed : LoadOutcome::loaded;
        // For example, "Model load failed: file not found" expects failed and "IR loaded: cab.wav"
        // expects loaded.
        EXPECT_EQ (f.loader.lastOutcome (c.kind), outcome) << c.name;
        // Each row runs a single load, so the latest outcome must be that row's own.
        EXPECT_EQ (f.loader.latestOutcome(), outcome) << c.name;
    }
}

// The latest outcome follows whichever load ended last, of any kind, while each kind keeps its
// own.
TEST (AssetLoaderMessages, EachKindKeepsItsOutcomeAndTheLatestIsTheLastToEnd)
{
    LoaderFixture f;
    // Before any load, every outcome reads none.
    EXPECT_EQ (f.loader.latestOutcome(), LoadOutcome::none);
    for (const auto kind : { AssetKind::model, AssetKind::impulseResponse, AssetKind::cabinetModel })
        EXPECT_EQ (f.loader.lastOutcome (kind), LoadOutcome::none);

    f.loader.loadIrAsync (f.folder.file ("missing.wav").getFullPathName(), {}, false, true);
    f.settle();
    EXPECT_EQ (f.loader.latestOutcome(), LoadOutcome::failed);

    // A successful model load turns the latest outcome to loaded but leaves the IR's failed and
    // the cab's none alone.
    f.loader.loadModelAsync (writeModel (f.folder.file ("in/amp.nam"), identityModelDocument()).getFullPathName(), {}, false);
    f.settle();
    EXPECT_EQ (f.loader.latestOutcome(), LoadOutcome::loaded);
    EXPECT_EQ (f.loader.lastOutcome (AssetKind::model), LoadOutcome::loaded);
    EXPECT_EQ (f.loader.lastOutcome (AssetKind::impulseResponse), LoadOutcome::failed);
    EXPECT_EQ (f.loader.lastOutcome (AssetKind::cabinetModel), LoadOutcome::none);

    // Another failed IR makes the latest failed again without touching the model's loaded.
    f.loader.loadIrAsync (f.folder.file ("still-missing.wav").getFullPathName(), {}, false, true);
    f.settle();
    EXPECT_EQ (f.loader.latestOutcome(), LoadOutcome::failed);
    EXPECT_EQ (f.loader.lastOutcome (AssetKind::model), LoadOutcome::loaded);
}

// A failed load must not replace the playing model or its path.
TEST (AssetLoaderMessages, AFailedLoadLeavesWhatPlaysAndItsPaths)
{
    LoaderFixture f;
    const auto good = writeModel (f.folder.file ("in/good.nam"), identityModelDocument());
    f.loader.loadModelAsync (good.getFullPathName(), {}, false);
    f.settle();
    // Reads the model pointer and path under the state lock, as the loader may write them from its
    // job.
    const auto playing = f.locked ([] (AssetState& a) { return std::pair { a.ampModel, a.modelPath }; });
    ASSERT_NE (playing.first, nullptr);

    f.loader.loadModelAsync (f.folder.file ("missing.nam").getFullPathName(), {}, false);
    EXPECT_EQ (f.settle(), "Model load failed: file not found");
    // Compares the pointer, so the same model object must still play, not merely an equal one.
    EXPECT_EQ (f.locked ([] (AssetState& a) { return a.ampModel; }), playing.first);
    EXPECT_EQ (f.locked ([] (AssetState& a) { return a.modelPath; }), playing.second);
}

TEST (AssetLoaderMessages, ASecondLoadWhileOneRunsIsRefusedAndTheFirstCompletes)
{
    LoaderFixture f (false);
    // The load blocks opening this pipe, so it is still running when the second load is asked for.
    HeldFile held (f.folder.file ("slow.nam"));
    const auto other = writeModel (f.folder.file ("other.nam"), identityModelDocument());

    f.loader.loadModelAsync (held.file.getFullPathName(), {}, false);
    // The loading status is set as soon as the load is started, before it ends.
    EXPECT_EQ (f.state.getStatusMessage(), "Loading model...");
    f.loader.loadModelAsync (other.getFullPathName(), {}, false);
    // The refusal is reported at once, while the first load still waits on the pipe.
    EXPECT_EQ (f.state.getStatusMessage(), "Model load already in progress...");
    EXPECT_EQ (f.loader.lastOutcome (AssetKind::model), LoadOutcome::alreadyInProgress);

    // Writing the identity model into the pipe lets the first load end; its path, not other.nam's,
    // must be kept.
    held.release (identityModelDocument().dump());
    EXPECT_EQ (f.settle(), juce::String ("Model loaded: slow.nam") + kIdentityModelCal);
    EXPECT_EQ (f.loader.lastOutcome (AssetKind::model), LoadOutcome::loaded);
    EXPECT_EQ (f.locked ([] (AssetState& a) { return a.modelPath; }), held.file.getFullPathName());
}

TEST (AssetLoaderMessages, AlreadyInProgressHasEachKindsWords)
{
    // The model kind's words are checked by the test above; these rows cover the other two kinds.
    const std::tuple<AssetKind, const char*, const char*> kinds[] = {
        { AssetKind::impulseResponse, "slow.wav", "IR load already in progress..." },
        { AssetKind::cabinetModel, "slow.nam", "Cab NAM load already in progress..." },
    };
    for (const auto& [kind, name, expected] : kinds)
    {
        LoaderFixture f (false);
        HeldFile held (f.folder.file (name));
        startLoad (f.loader, kind, held.file.getFullPathName(), {});
        // The same held path twice: the first load waits on the pipe, so the second is refused.
        startLoad (f.loader, kind, held.file.getFullPathName(), {});
        EXPECT_EQ (f.state.getStatusMessage(), expected);
        EXPECT_EQ (f.loader.lastOutcome (kind), LoadOutcome::alreadyInProgress);
        // Empty contents let the waiting load end so the fixture can be torn down; its outcome is
        // not checked.
        held.release ("");
        f.settle();
    }
}

// A reset while a model load runs makes that load's result stale, so nothing it loaded may be
// published.
TEST (AssetLoaderMessages, ALoadOvertakenByAResetPublishesNothing)
{
    LoaderFixture f (false);
    HeldFile held (f.folder.file ("slow.nam"));
    f.loader.loadModelAsync (held.file.getFullPathName(), {}, false);
    f.loader.resetRig(); // moves every counter on; the default model waits for the running load
    held.release (identityModelDocument().dump());

    // The status is the reset's, not the overtaken load's.
    EXPECT_EQ (f.settle(), "Model and cab state cleared");
    EXPECT_EQ (f.locked ([] (AssetState& a) { return a.ampModel; }), nullptr);
    EXPECT_TRUE (f.locked ([] (AssetState& a) { return a.modelPath; }).isEmpty());
    EXPECT_FALSE (f.loader.isLoading (AssetKind::model)); // the flag still comes down
    // The overtaken load records superseded rather than loaded.
    EXPECT_EQ (f.loader.lastOutcome (AssetKind::model), LoadOutcome::superseded);
}

TEST (AssetLoaderMessages, ACabinetModelLoadOvertakenByClearCabPublishesNothing)
{
    LoaderFixture f (false);
    HeldFile held (f.folder.file ("slow.nam"));
    f.loader.loadCabNamAsync (held.file.getFullPathName(), {}, false, true);
    // The cab load is still waiting, so the cab stage has nothing yet and the clear reports it is
    // already clear.
    f.loader.clearCab();
    EXPECT_EQ (f.state.getStatusMessage(), "Cab stage already clear");
    held.release (identityModelDocument().dump());

    // The load that ends after the clear leaves the status, the cab model and the cab mode as the
    // clear left them.
    EXPECT_EQ (f.settle(), "Cab stage already clear");
    EXPECT_EQ (f.loader.lastOutcome (AssetKind::cabinetModel), LoadOutcome::superseded);
    EXPECT_EQ (f.locked ([] (AssetState& a) { return a.cabModel; }), nullptr);
    EXPECT_EQ (f.locked ([] (AssetState& a) { return a.cabMode; }), (int) cabModeNone);
}

TEST (AssetLoaderMessages, WithDebugLoggingTheStatusGoesToTheConsoleExceptSuccesses)
{
    LoaderFixture f;
    // The flag is set before any load so both loads below see it.
    f.state.settings.debugLoggingEnabled = true;
    const auto model = writeModel (f.folder.file ("in/amp.nam"), identityModelDocument());
    // The capture starts before the first load so its "Loading model..." line is caught.
    ConsoleCapture console;
    f.loader.loadModelAsync (model.getFullPathName(), {}, false);
    f.settle();
    f.loader.loadModelAsync (f.folder.file ("missing.nam").getFullPathName(), {}, false);
    f.settle();
    const auto out = console.standardOutput();
    const auto err = console.standardError();

    // Both streams must carry the loading and failure lines, and neither the success line.
    for (const auto& stream : { out, err })
    {
        EXPECT_NE (stream.find ("[Rigforge] Loading model...\n"), std::string::npos);
        EXPECT_NE (stream.find ("[Rigforge] Model load failed: file not found\n"), std::string::npos);
        EXPECT_EQ (stream.find ("Model loaded"), std::string::npos);
    }
}

TEST (AssetLoaderMessages, RestoreLoadsHoldTheSaveUntilTheyEndAndChooseNothing)
{
    LoaderFixture f (false);
    HeldFile held (f.folder.file ("slow.wav"));
    // The third argument true makes this a restore load, counted in restoreLoadsPending from the
    // moment it starts.
    f.loader.loadIrAsync (held.file.getFullPathName(), {}, true, true);
    EXPECT_EQ (f.state.restoreLoadsPending.load(), 1);

    // A real 16-sample WAV is written to another file and its bytes are fed through the pipe, so
    // the held load reads a valid IR under the name slow.wav.
    juce::MemoryBlock wav;
    writeFloatWav (f.folder.file ("cab.wav"), impulse (16), 48000).loadFileAsData (wav);
    held.release (std::string ((const char*) wav.getData(), wav.getSize()));

    EXPECT_EQ (f.settle(), "IR loaded: slow.wav");
    // The pending count drops back to zero once the load ends, and only then is the save
    // requested.
    EXPECT_EQ (f.state.restoreLoadsPending.load(), 0);
    EXPECT_EQ (f.locked ([] (AssetState& a) { return a.cabMode; }), (int) cabModeIr);
    EXPECT_FALSE (f.locked ([] (AssetState& a) { return a.cabChoiceExplicit; })); // a restore is not the player's choice
    EXPECT_TRUE (f.state.saveRequested.load());
}
} // namespace

namespace
{
// The first flag takes precedence: with both flags set (first row) the suffix is "Model cal" from
// the fifth field, +5.3; with only the second (third row) it is "Auto level" -4.0; with neither
// there is no suffix.
TEST (AssetLoaderMessages, ModelStatusNamesTheAutoLevelSource)
{
    using rigforge::AutoLevelResult;
    const struct
    {
        AutoLevelResult result;
        const char* suffix;
    } cases[] = {
        { { true, true, -20.0f, -18.0f, 5.3f }, " (Model cal +5.3 dB)" },
        { { true, false, -20.0f, 0.0f, 0.0f }, " (Model cal +0.0 dB)" },
        { { false, true, 0.0f, -11.1f, -4.0f }, " (Auto level -4.0 dB)" },
        { { false, false, 0.0f, 0.0f, 0.0f }, "" },
    };
    // Each suffix begins with a space and shows the signed value to one decimal, so +0.0 still
    // prints its sign.
    for (const auto& c : cases)
        EXPECT_EQ (rigforge::autoLevelSuffix (c.result), c.suffix);
}
} // namespace
