// `rigforge-render library search|featured|download`, run as players run the tool, against our
// stand-in service.

#include <gtest/gtest.h>

#include "content/assets/DefaultModel.h"
#include "engine/RigforgeAudioProcessor.h"
#include "online/StandinServer.h"
#include "support/RenderToolRun.h"
#include "support/Signals.h"
#include "support/TemporaryFolder.h"
#include "support/WavFixtures.h"

using namespace rigforge;
using namespace rigforge::test;

namespace
{
// Field names that both a group and each of its variants must carry in search JSON. The search
// test checks the first group and its second variant against this same list.
const char* const kModelFields[] = { "id", "title", "creatorName", "modelName", "description", "gear", "size", "makesSummary",
                                     "tagsSummary", "downloadsCount", "favoritesCount", "modelsCount", "toneUrl", "modelUrl" };
}

// Each test gets its own fresh StandinServer and TemporaryFolder. Requests recorded by one test
// therefore never show up in another, and library files never carry over between tests.
class LibraryCommand : public testing::Test
{
public:
    // Checking the server here means a server that failed to start is reported once, rather than
    // as a run of command failures.
    void SetUp() override { ASSERT_TRUE (server.isRunning()); }

    ToolRun run (juce::StringArray args, bool withStandardError = true)
    {
        // Every command in this file is a `library` subcommand, so the word is put first and
        // callers list only what follows it.
        args.insert (0, "library");
        return runRenderTool (args, withStandardError);
    }

    StandinServer server;
    TemporaryFolder folder;
};

TEST_F (LibraryCommand, SearchPrintsOnePageOfGroupsAsJson)
{
    const auto result = run ({ "search", "Tone", "--gear", "pedal", "--page-size", "2", "--service", server.siteAddress(), "--token", "test-key" }, false);
    ASSERT_EQ (result.exitCode, 0) << result.output;
    const auto json = juce::JSON::parse (juce::String (result.output));
    // Page 1 of a search with more results reports page 2 as the next page and sets hasMore.
    EXPECT_EQ (static_cast<int> (json["page"]), 1);
    EXPECT_EQ (static_cast<int> (json["nextPage"]), 2);
    EXPECT_TRUE (static_cast<bool> (json["hasMore"]));
    const auto* groups = json["groups"].getArray();
    ASSERT_NE (groups, nullptr);
    ASSERT_EQ (groups->size(), 2);
    const auto& group = groups->getReference (0);
    EXPECT_EQ (group["title"].toString(), "Stand-in Tone 3");
    // The group key is the site address plus `/tones/` and the tone's id. It therefore follows
    // whichever service `--service` names.
    EXPECT_EQ (group["groupKey"].toString(), server.siteAddress() + "/tones/3");
    EXPECT_EQ (group["sizeLabels"].size(), 2);
    for (const auto* field : kModelFields)
        EXPECT_TRUE (group.hasProperty (field)) << field;
    const auto* variants = group["variants"].getArray();
    ASSERT_NE (variants, nullptr);
    ASSERT_EQ (variants->size(), 2);
    for (const auto* field : kModelFields)
        EXPECT_TRUE (variants->getReference (1).hasProperty (field)) << field;
    // Each variant keeps its own size and counts. The second variant here is the lite one, with
    // its own downloadsCount.
    EXPECT_EQ (variants->getReference (1)["size"].toString(), "lite");
    EXPECT_EQ (static_cast<int> (variants->getReference (1)["downloadsCount"]), 103);
    EXPECT_EQ (server.requestsTo ("/api/v1/tones/search")[0].getProperty ("query", {}).toString(), "page=1&page_size=2&sort=best-match&query=Tone&gear=pedal");
}

TEST_F (LibraryCommand, AFailedSearchExitsWithItsStatus)
{
    // A service is given but no --token, so the only thing that can fail is the empty key. The
    // expected result is exit code 2 with the message on standard error.
    const auto result = run ({ "search", "--service", server.siteAddress() });
    EXPECT_EQ (result.exitCode, 2);
    EXPECT_NE (result.output.find ("Tone3000 search failed: Token/API key is empty"), std::string::npos) << result.output;
}

TEST_F (LibraryCommand, TheKeyComesFromAStateFileAndIsKeptWithSaveState)
{
    const auto saved = folder.file ("saved.state");
    // The key given with --token is written by --save-state into the same file a processor
    // restores from.
    auto result = run ({ "search", "--page-size", "1", "--service", server.siteAddress(), "--token", "test-key", "--save-state", saved.getFullPathName() });
    ASSERT_EQ (result.exitCode, 0) << result.output;
    ASSERT_TRUE (saved.existsAsFile());

    // The saved bytes go through the processor's own setStateInformation. This shows the file is
    // an ordinary processor state with the key inside its settings.
    RigforgeAudioProcessor processor (ProcessorOptions::isolated());
    juce::MemoryBlock block;
    ASSERT_TRUE (saved.loadFileAsData (block));
    processor.setStateInformation (block.getData(), static_cast<int> (block.getSize()));
    EXPECT_EQ (processor.getRigState().settings.tone3000ApiToken, "test-key");

    // No --token this time. A one-group page can only come back if the key was read from the
    // --state file.
    result = run ({ "search", "--page-size", "1", "--service", server.siteAddress(), "--state", saved.getFullPathName() }, false);
    ASSERT_EQ (result.exitCode, 0) << result.output;
    EXPECT_EQ (juce::JSON::parse (juce::String (result.output))["groups"].size(), 1);
}

TEST_F (LibraryCommand, FeaturedPrintsTheShippedList)
{
    // No --service or --token is given. The featured list ships with the tool, and its models use
    // `file:` URLs.
    const auto result = run ({ "featured" }, false);
    ASSERT_EQ (result.exitCode, 0) << result.output;
    const auto groups = juce::JSON::parse (juce::String (result.output))["groups"];
    ASSERT_EQ (groups.size(), 2);
    EXPECT_EQ (groups[0]["variants"][0]["modelUrl"].toString(), "file:models/Zarav Clean.nam");
    // The featured list was produced without the server seeing any request.
    EXPECT_TRUE (server.requests().isEmpty());
}

TEST_F (LibraryCommand, AShippedFeaturedPickDownloadsWithoutServiceOrKey)
{
    const auto result = run ({ "download", "file:models/Zarav High Gain.nam", "--service", "http://127.0.0.1:1", "--library",
                               folder.file ("lib").getFullPathName() });
    ASSERT_EQ (result.exitCode, 0) << result.output;
    // Spaces in the shipped name become hyphens in the stored name. Only the prefix is checked, so
    // whatever follows the last hyphen may vary.
    EXPECT_NE (result.output.find ("Model loaded: Zarav-High-Gain-"), std::string::npos) << result.output;
    EXPECT_EQ (folder.file ("lib/Models").getNumberOfChildFiles (juce::File::findFiles), 1);
    EXPECT_TRUE (server.requests().isEmpty());
}

TEST_F (LibraryCommand, DownloadLoadsTheModelAndPlaysAFileThroughIt)
{
    const auto served = folder.file ("served.nam");
    ASSERT_TRUE (getDefaultModelFile().copyFileTo (served));
    // The server maps `zarav.nam` to a copy of the default model, so it serves real model bytes.
    // JSON::toString quotes and escapes the path for the JSON text.
    server.configure ("{\"files\": {\"zarav.nam\": " + juce::JSON::toString (served.getFullPathName()) + "}}");
    const auto in = folder.file ("in.wav"), out = folder.file ("out.wav");
    // This writes one second of a 110 Hz sine at amplitude 0.3: 48000 samples at 48 kHz.
    ASSERT_TRUE (writeMonoWav (in, sine (110.0, 48000.0, 48000, 0.3f), 48000.0));

    const auto result = run ({ "download", "/downloads/zarav.nam", "--service", server.siteAddress(), "--token", "test-key",
                               "--library", folder.file ("lib").getFullPathName(), "--in", in.getFullPathName(), "--out", out.getFullPathName() });
    ASSERT_EQ (result.exitCode, 0) << result.output;
    // The progress line names the model by its file stem, `zarav`.
    EXPECT_NE (result.output.find ("Tone3000: downloading zarav..."), std::string::npos) << result.output;
    EXPECT_NE (result.output.find ("Model loaded: zarav-"), std::string::npos) << result.output;
    const auto models = folder.file ("lib/Models").findChildFiles (juce::File::findFiles, false, "*");
    ASSERT_EQ (models.size(), 1);
    EXPECT_TRUE (models[0].getFileName().startsWith ("zarav-"));
    // The stored model is byte for byte what the server sent.
    EXPECT_TRUE (models[0].hasIdenticalContentTo (served));

    const auto played = readFirstChannel (out);
    // The played file has exactly as many samples as in.wav, 48000.
    ASSERT_EQ (played.size(), 48000u);
    float peak = 0.0f;
    for (const auto sample : played)
        peak = std::max (peak, std::abs (sample));
    // A peak above 1e-3 shows the model produced sound rather than silence.
    EXPECT_GT (peak, 1.0e-3f);
}

TEST_F (LibraryCommand, AFailedDownloadExitsWithItsStatusAndLeavesNoFile)
{
    server.setFaults (R"([{"path": "/downloads/zarav.nam", "status": 404, "body": "gone"}])");
    const auto result = run ({ "download", server.siteAddress() + "/downloads/zarav.nam", "--service", server.siteAddress(), "--token",
                               "test-key", "--library", folder.file ("lib").getFullPathName() });
    EXPECT_EQ (result.exitCode, 2);
    EXPECT_NE (result.output.find ("Tone3000 download failed: HTTP 404: gone"), std::string::npos) << result.output;
    // The failed download leaves no file in the library's Models folder.
    EXPECT_EQ (folder.file ("lib/Models").getNumberOfChildFiles (juce::File::findFiles), 0);
}

TEST_F (LibraryCommand, AnErrorPageNeverPoisonsTheLibrary)
{
    const auto served = folder.file ("served.nam");
    ASSERT_TRUE (getDefaultModelFile().copyFileTo (served));
    server.configure ("{\"files\": {\"zarav.nam\": " + juce::JSON::toString (served.getFullPathName()) + "}}");
    const juce::StringArray download { "download", "/downloads/zarav.nam", "--service", server.siteAddress(), "--token", "test-key",
                                       "--library", folder.file ("lib").getFullPathName() };
    const auto modelsFolder = folder.file ("lib/Models");

    // The service answers 200 with a page that is not a model: the download fails and keeps nothing.
    server.setFaults (R"([{"path": "/downloads/zarav.nam", "status": 200, "body": "<html>Try again later</html>"}])");
    // This is the first of three runs of the same download command, each depending on the library
    // the previous run left behind.
    auto result = run (download);
    EXPECT_EQ (result.exitCode, 2);
    // The refused body is quoted in the message, so a player can see what the service actually
    // sent.
    EXPECT_NE (result.output.find ("Tone3000 download failed: Download is not a NAM model: \"<html>Try again later</html>\""), std::string::npos)
        << result.output;
    EXPECT_EQ (modelsFolder.getNumberOfChildFiles (juce::File::findFiles), 0);

    // The next try downloads and plays the model.
    result = run (download);
    ASSERT_EQ (result.exitCode, 0) << result.output;
    const auto models = modelsFolder.findChildFiles (juce::File::findFiles, false, "*");
    ASSERT_EQ (models.size(), 1);
    EXPECT_TRUE (models[0].hasIdenticalContentTo (served));

    // A page an earlier version kept under the model's name is replaced, not reused.
    ASSERT_TRUE (models[0].replaceWithText ("<html>Try again later</html>"));
    result = run (download);
    ASSERT_EQ (result.exitCode, 0) << result.output;
    EXPECT_NE (result.output.find ("Model loaded: zarav-"), std::string::npos) << result.output;
    EXPECT_TRUE (models[0].hasIdenticalContentTo (served));
}

TEST_F (LibraryCommand, ASpoiledCopyOfAShippedPickIsReplaced)
{
    // No service or key is given. A shipped pick must reinstall from the tool's own files.
    const juce::StringArray download { "download", "file:models/Zarav High Gain.nam", "--library", folder.file ("lib").getFullPathName() };
    ASSERT_EQ (run (download).exitCode, 0);
    const auto models = folder.file ("lib/Models").findChildFiles (juce::File::findFiles, false, "*");
    ASSERT_EQ (models.size(), 1);
    const auto good = models[0].loadFileAsString();
    ASSERT_TRUE (models[0].replaceWithText ("not a model"));

    const auto result = run (download);
    ASSERT_EQ (result.exitCode, 0) << result.output;
    EXPECT_NE (result.output.find ("Model loaded: Zarav-High-Gain-"), std::string::npos) << result.output;
    // The spoiled file is overwritten with exactly the content the first download stored.
    EXPECT_EQ (models[0].loadFileAsString(), good);
}

TEST_F (LibraryCommand, SearchChoicesAreThePromptsAndOthersAreRefused)
{
    struct Row
    {
        juce::StringArray options;
        const char* sent; // the search's query, or nullptr when the tool refuses the value
    };
    // Accepted values are normalised before sending: "Full Rig" becomes full-rig, "IR" becomes ir,
    // and "Nano" becomes nano. Without query text, "auto" and a missing --sort both send trending.
    const Row rows[] = {
        { { "--gear", "Full Rig" }, "page=1&page_size=1&sort=trending&gear=full-rig" },
        { { "--gear", "IR", "--size", "lite", "--sort", "newest" }, "page=1&page_size=1&sort=newest&gear=ir&size=lite" },
        { { "--sort", "auto", "--size", "Nano" }, "page=1&page_size=1&sort=trending&size=nano" },
        { { "--gear", "amps" }, nullptr },
        { { "--gear", "any" }, nullptr },
        { { "--size", "huge" }, nullptr },
        { { "--sort", "random" }, nullptr },
        { { "--sort", "Most Downloaded" }, nullptr },
    };
    for (const auto& row : rows)
    {
        SCOPED_TRACE (row.options.joinIntoString (" ").toStdString());
        server.control ("/_control/reset");
        juce::StringArray args { "search", "--page-size", "1", "--service", server.siteAddress(), "--token", "test-key" };
        args.addArray (row.options);
        const auto result = run (args);
        const auto searches = server.requestsTo ("/api/v1/tones/search");
        if (row.sent == nullptr)
        {
            EXPECT_EQ (result.exitCode, 2) << result.output;
            // In each refused row, the refused option is second to last. For example, `--gear
            // amps` must print "--gear takes ".
            EXPECT_NE (result.output.find (row.options[row.options.size() - 2].toStdString() + " takes "), std::string::npos) << result.output;
            // A refused value stops the tool before it sends any search.
            EXPECT_TRUE (searches.isEmpty());
            continue;
        }
        EXPECT_EQ (result.exitCode, 0) << result.output;
        ASSERT_EQ (searches.size(), 1);
        EXPECT_EQ (searches[0].getProperty ("query", {}).toString(), row.sent);
    }

    // --help lists the choices.
    const auto help = runRenderTool ({ "--help" }).output;
    // The help text must list exactly the accepted values, in this order, for each option.
    for (const auto* choices : { "--gear amp|pedal|full-rig|outboard|ir", "--size standard|lite|feather|nano|custom",
                                 "--sort auto|trending|best-match|newest|downloads-all-time|oldest" })
        EXPECT_NE (help.find (choices), std::string::npos) << choices;
}

TEST_F (LibraryCommand, ARefusedKeyIsCalledSo)
{
    for (const auto* command : { "search", "download" })
    {
        SCOPED_TRACE (command);
        // The argument indices are: 0 command, 1 --service, 2 address, 3 --token, 4 key, 5
        // --library, 6 path.
        juce::StringArray args { command, "--service", server.siteAddress(), "--token", "refused-key", "--library",
                                 folder.file ("lib").getFullPathName() };
        // A download needs its URL right after the command, so it is inserted at index 1.
        if (juce::String (command) == "download")
            args.insert (1, "/downloads/zarav.nam");
        else
            args.removeRange (5, 2);
        const auto result = run (args);
        EXPECT_EQ (result.exitCode, 2);
        // A 401 is reported as a refused key, with the server's status and body kept in
        // parentheses.
        const auto expected = "Tone3000 " + std::string (command) + " failed: the key was refused (HTTP 401: {\"error\": \"invalid api key\"})";
        EXPECT_NE (result.output.find (expected), std::string::npos) << result.output;
    }
}

TEST_F (LibraryCommand, EachFailureIsPrintedOnceOnStandardError)
{
    server.setFaults (R"([{"path": "/downloads/zarav.nam", "status": 404, "body": "gone", "times": -1}])");
    struct Row
    {
        juce::StringArray args;
        const char* failure;
    };
    // The three rows cover the three failure paths: a missing key, an HTTP error, and a shipped
    // file that does not exist.
    const Row rows[] = {
        { { "search", "--service", server.siteAddress() }, "Tone3000 search failed: Token/API key is empty" },
        { { "download", "/downloads/zarav.nam", "--service", server.siteAddress(), "--token", "test-key", "--library",
            folder.file ("lib").getFullPathName() },
          "Tone3000 download failed: HTTP 404: gone" },
        { { "download", "file:models/None.nam", "--library", folder.file ("lib").getFullPathName() },
          "Tone3000 download failed: Featured model file is missing: file:models/None.nam" },
    };
    for (const auto& row : rows)
    {
        SCOPED_TRACE (row.failure);
        const auto everything = run (row.args);
        EXPECT_EQ (everything.exitCode, 2);
        size_t count = 0;
        // Each search starts one past the last match, so every occurrence is counted. A count
        // above one would show the message being printed by more than one layer.
        for (auto at = everything.output.find (row.failure); at != std::string::npos; at = everything.output.find (row.failure, at + 1))
            ++count;
        EXPECT_EQ (count, 1u) << everything.output;
        const auto standardOutput = run (row.args, false);
        // With standard error left out, a failed run prints nothing. Failures therefore go only to
        // standard error.
        EXPECT_EQ (standardOutput.output, "") << "standard output is for what a script reads";
    }
}

TEST_F (LibraryCommand, UsageErrors)
{
    // Every case must exit with code 2. The cases are: no subcommand; an unknown one; a download
    // without a URL; --token together with --state; a search option on featured; and --in without
    // --out.
    for (const auto& args : { juce::StringArray {}, juce::StringArray { "browse" }, juce::StringArray { "download" },
                              juce::StringArray { "search", "--token", "k", "--state", "x" }, juce::StringArray { "featured", "--gear", "amp" },
                              juce::StringArray { "download", "u", "--in", "x.wav" } })
    {
        const auto result = run (args);
        EXPECT_EQ (result.exitCode, 2) << args.joinIntoString (" ") << ": " << result.output;
    }
}
