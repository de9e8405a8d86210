// Downloads against our stand-in service: the file lands under its computed name through a
// temporary file and plays as the amplifier model; whatever the connection does, no partial
// model ever sits under the final name.

#include "content/assets/DefaultModel.h"
#include "online/OnlineTestSupport.h"
#include "online/Tone3000DownloadName.h"

using namespace rigforge;
using namespace rigforge::test;

namespace
{
// This is the upper bound for each wait. A wait that runs out returns false, and the ASSERT then
// ends the test.
constexpr int kWaitMs = 30000;
}

class Tone3000Download_ : public OnlineTest
{
public:
    void SetUp() override
    {
        OnlineTest::SetUp();
        ASSERT_TRUE (getDefaultModelFile().copyFileTo (served));
        // JSON::toString quotes and escapes the path, so backslashes in a path survive inside the
        // config body.
        server.configure ("{\"files\": {\"zarav.nam\": " + juce::JSON::toString (served.getFullPathName()) + "}}");
        setStoredKey ("test-key");
        record.title = "Stand-in Zarav";
        record.modelName = "Clean";
        record.size = "standard";
        record.modelUrl = server.siteAddress() + "/downloads/zarav.nam";
    }

    juce::File models() const { return folder.file ("library/Models"); }
    // The expected target uses the same naming function as the client, so these tests follow the
    // naming rules rather than a fixed name.
    juce::File target() const { return models().getChildFile (tone3000DownloadFileName (record)); }

    /** Starts the download and waits for it and the model load it hands over to. */
    void download (const Tone3000ModelInfo& model)
    {
        processor->startTone3000Download (model);
        // Two waits are needed: one for the download thread, then one for the model load it hands
        // over to. Both must finish before loadedModelPath means anything.
        ASSERT_TRUE (processor->waitForTone3000Download (kWaitMs));
        ASSERT_TRUE (processor->waitForAssetLoads (kWaitMs));
    }

    juce::String loadedModelPath()
    {
        // The asset fields are read under the rig state's lock.
        const StateLock::ScopedLockType lock (processor->getRigState().stateLock);
        // A path is reported only while an amplifier model is actually loaded; otherwise the
        // result is empty.
        return processor->getRigState().assets.ampModel != nullptr ? processor->getRigState().assets.modelPath : juce::String();
    }

    /** Every file in the models folder (temporary ones included). */
    juce::StringArray filesInModels() const
    {
        juce::StringArray names;
        // The listing is not recursive and covers files only, so any temporary file left beside
        // the target shows up here.
        for (const auto& file : models().findChildFiles (juce::File::findFiles, false, "*"))
            names.add (file.getFileName());
        return names;
    }

    // The in-class initialiser runs at construction, before SetUp, and builds on the folder
    // inherited from OnlineTest.
    juce::File served = folder.file ("served.nam");
    Tone3000ModelInfo record;
};

TEST_F (Tone3000Download_, LandsUnderItsNameAndPlaysAsTheAmplifierModel)
{
    processor->startTone3000Download (record);
    // The status is set by startTone3000Download itself, before any waiting.
    EXPECT_EQ (processor->getStatusMessage(), "Tone3000: downloading Stand-in Zarav - Clean...");
    ASSERT_TRUE (processor->waitForTone3000Download (kWaitMs));
    ASSERT_TRUE (processor->waitForAssetLoads (kWaitMs));
    EXPECT_FALSE (processor->isTone3000DownloadInProgress());

    // The name is the safe base text with a dash and the URL hash appended, then ".nam".
    EXPECT_EQ (target().getFileName(), "Stand-in-Zarav-Clean-" + tone3000AddressHash (record.modelUrl) + ".nam");
    ASSERT_TRUE (target().existsAsFile());
    EXPECT_TRUE (target().hasIdenticalContentTo (served));
    EXPECT_EQ (filesInModels(), juce::StringArray (target().getFileName())); // no temporary file left
    EXPECT_EQ (loadedModelPath(), target().getFullPathName());
    EXPECT_TRUE (processor->getStatusMessage().startsWith ("Model loaded: ")) << processor->getStatusMessage();

    const auto download = server.requestsTo ("/downloads/zarav.nam");
    ASSERT_EQ (download.size(), 1);
    // The download uses the session's access token, which the first exchange produced.
    EXPECT_EQ (header (download[0], "authorization"), "Bearer " + session().tone3000AccessToken);
    EXPECT_EQ (header (download[0], "accept"), "*/*");

    // The model plays: a sine through the rig comes out as a finite, non-silent signal.
    processor->prepareToPlay (48000.0, 256);
    float peak = 0.0f;
    // The test runs 40 blocks of 256 samples at 48 kHz, which is 10240 samples or about 0.21 s of
    // a 110 Hz sine at amplitude 0.3.
    for (int block = 0; block < 40; ++block)
    {
        juce::AudioBuffer<float> buffer (2, 256);
        for (int i = 0; i < 256; ++i)
        {
            // The phase uses the absolute sample index block * 256 + i, so the sine continues
            // without a jump across blocks.
            const auto value = 0.3f * std::sin (2.0f * juce::MathConstants<float>::pi * 110.0f * float (block * 256 + i) / 48000.0f);
            buffer.setSample (0, i, value);
            buffer.setSample (1, i, value);
        }
        juce::MidiBuffer midi;
        processor->processBlock (buffer, midi);
        for (int i = 0; i < 256; ++i)
        {
            // Every left-channel sample must be finite, and the largest magnitude must pass 1e-3
            // for the output to count as non-silent.
            ASSERT_TRUE (std::isfinite (buffer.getSample (0, i)));
            peak = std::max (peak, std::abs (buffer.getSample (0, i)));
        }
    }
    EXPECT_GT (peak, 1.0e-3f);
}

TEST_F (Tone3000Download_, ASecondDownloadOfTheSameRecordReusesTheFile)
{
    download (record);
    ASSERT_TRUE (target().existsAsFile());
    const auto first = target().loadFileAsString();

    // The service now serves other bytes: the file from the first download is loaded anyway.
    const auto other = folder.write ("other.nam", first.replace ("\"version\"", "\"version\" "));
    server.configure ("{\"files\": {\"zarav.nam\": " + juce::JSON::toString (other.getFullPathName()) + "}}");
    download (record);
    EXPECT_EQ (target().loadFileAsString(), first);
    // The address is still requested a second time, but the stored file stays the first download's
    // bytes.
    EXPECT_EQ (server.requestsTo ("/downloads/zarav.nam").size(), 2); // still asked first
    EXPECT_EQ (loadedModelPath(), target().getFullPathName());
}

TEST_F (Tone3000Download_, ASessionThatExpiredIsRenewedOnceForTheDownload)
{
    juce::String token, error;
    // Fetching a token first performs the exchange. Expiring access tokens afterwards makes the
    // download's first request fail with 401.
    ASSERT_TRUE (client().getTone3000BearerToken (token, error));
    server.expireTokens (false);
    download (record);
    EXPECT_TRUE (target().existsAsFile());
    const auto downloads = server.requestsTo ("/downloads/zarav.nam");
    ASSERT_EQ (downloads.size(), 2);
    EXPECT_EQ (header (downloads[0], "authorization"), "Bearer " + token);
    EXPECT_EQ (header (downloads[1], "authorization"), "Bearer " + session().tone3000AccessToken);
    // There is one refresh and two download requests: the rejected first attempt, then the retry
    // with the renewed token.
    EXPECT_EQ (server.requestsTo ("/api/v1/auth/session/refresh").size(), 1);
}

TEST_F (Tone3000Download_, NothingPartialEverLandsUnderTheFinalName)
{
    const auto modelSize = static_cast<int> (served.getSize());
    // The body is 200 characters behind two leading spaces. The expected status shows the spaces
    // trimmed and the text cut to its first 120 characters.
    const auto body200 = juce::String::repeatedString ("0123456789", 20);
    // A connection cut after part of the body ends either before the stream is handed over (when
    // the whole short answer arrived at once) or while it is read: both are failures.
    const juce::String cut = "Tone3000 download failed: No response from model download URL|"
                             "Tone3000 download failed: Download was interrupted before the whole model arrived";
    struct Row
    {
        const char* name;
        juce::String faults;
        juce::String status; // alternatives separated by "|"
    };
    const Row rows[] = {
        { "cut mid-body", R"([{"path": "/downloads/zarav.nam", "truncateAfter": 1000}])", cut },
        { "cut after most of the body", "[{\"path\": \"/downloads/zarav.nam\", \"truncateAfter\": " + juce::String (modelSize - 10) + "}]", cut },
        { "announced length too long", R"([{"path": "/downloads/zarav.nam", "extraLength": 5000}])", cut },
        { "connection dropped", R"([{"path": "/downloads/zarav.nam", "drop": true}])",
          "Tone3000 download failed: No response from model download URL" },
        { "no answer in time", R"([{"path": "/downloads/zarav.nam", "delayMs": 7000}])",
          "Tone3000 download failed: No response from model download URL" },
        { "not found", "[{\"path\": \"/downloads/zarav.nam\", \"status\": 404, \"body\": \"  " + body200 + "\"}]",
          "Tone3000 download failed: HTTP 404: " + body200.substring (0, 120) },
        { "empty answer", R"([{"path": "/downloads/zarav.nam", "status": 200, "body": ""}])",
          "Tone3000 download failed: Download returned no data" },
        { "error without body", R"([{"path": "/downloads/zarav.nam", "status": 500, "body": ""}])",
          "Tone3000 download failed: HTTP 500" },
    };
    // Checked before the loop because both truncation rows depend on it.
    ASSERT_GT (modelSize, 2000);
    for (const auto& row : rows)
    {
        SCOPED_TRACE (row.name);
        server.setFaults (row.faults);
        download (record);
        // The expected text is split on "|", and the actual status must equal one of the
        // alternatives.
        EXPECT_TRUE (juce::StringArray::fromTokens (row.status, "|", {}).contains (processor->getStatusMessage()))
            << processor->getStatusMessage();
        // After any of these failures, nothing exists under the final name, no temporary file
        // remains, no model is loaded, and no download is still marked running.
        EXPECT_FALSE (target().exists());
        EXPECT_TRUE (filesInModels().isEmpty()) << filesInModels().joinIntoString (", ");
        EXPECT_EQ (loadedModelPath(), "");
        EXPECT_FALSE (processor->isTone3000DownloadInProgress());
    }
}

TEST_F (Tone3000Download_, AnAnswerThatIsNotAModelNeverTakesItsName)
{
    const auto prefix = juce::String ("Tone3000 download failed: Download is not a NAM model: ");
    // The first 3000 characters of the real model are served as a whole answer, so the bytes start
    // like a model but do not form one.
    const auto half = folder.write ("half.nam", served.loadFileAsString().substring (0, 3000));
    struct Row
    {
        const char* name;
        juce::String faults, file;
        juce::String status; // the status, or its start when it ends in "*"
    };
    const Row rows[] = {
        { "an error page", R"([{"path": "/downloads/zarav.nam", "status": 200, "body": "<html>\n <b>Busy</b>\t\u001b[31m try later</html>"}])", {},
          prefix + "\"<html> <b>Busy</b> [31m try later</html>\"" },
        { "a JSON error", R"([{"path": "/downloads/zarav.nam", "status": 200, "body": "{\"error\": \"quota\"}"}])", {},
          prefix + "\"{\"error\": \"quota\"}\"" },
        { "half a model", "[]", half.getFullPathName(), prefix + "\"{*" },
    };
    for (const auto& row : rows)
    {
        SCOPED_TRACE (row.name);
        server.setFaults (row.faults);
        // A row with its own file serves that file; otherwise the full model is served.
        server.configure ("{\"files\": {\"zarav.nam\": " + juce::JSON::toString (row.file.isNotEmpty() ? row.file : served.getFullPathName()) + "}}");
        download (record);
        const auto status = processor->getStatusMessage();
        // A trailing "*" turns the check into a prefix match, because half a model gives text too
        // long to spell out.
        if (row.status.endsWith ("*"))
            EXPECT_TRUE (status.startsWith (row.status.dropLastCharacters (1))) << status;
        else
            EXPECT_EQ (status, row.status);
        EXPECT_TRUE (filesInModels().isEmpty()) << filesInModels().joinIntoString (", ");
        EXPECT_EQ (loadedModelPath(), "");
    }

    // The next download of the address is not spoiled by the ones before.
    server.setFaults ("[]");
    server.configure ("{\"files\": {\"zarav.nam\": " + juce::JSON::toString (served.getFullPathName()) + "}}");
    download (record);
    EXPECT_TRUE (target().hasIdenticalContentTo (served));
    EXPECT_EQ (loadedModelPath(), target().getFullPathName());
}

TEST_F (Tone3000Download_, AFileUnderTheNameThatDoesNotLoadIsReplaced)
{
    // An earlier version kept an error page under the model's name; reusing it failed for ever.
    folder.write ("library/Models/" + target().getFileName(), "<html>Service unavailable</html>");
    download (record);
    EXPECT_TRUE (target().hasIdenticalContentTo (served));
    EXPECT_EQ (filesInModels(), juce::StringArray (target().getFileName()));
    EXPECT_EQ (loadedModelPath(), target().getFullPathName());
    EXPECT_TRUE (processor->getStatusMessage().startsWith ("Model loaded: ")) << processor->getStatusMessage();
}

TEST_F (Tone3000Download_, RefusalsAndFailures)
{
    struct Row
    {
        const char* name;
        std::function<void (Tone3000Download_&, Tone3000ModelInfo&)> setUp;
        juce::String status;
    };
    const std::vector<Row> rows {
        { "no address", [] (auto&, Tone3000ModelInfo& m) { m.modelUrl = "   "; }, "Tone3000 load failed: no model URL" },
        { "no key and no session", [] (Tone3000Download_& t, auto&) { t.setStoredKey ({}); },
          "Tone3000 download failed: Token/API key is empty" },
        { "401 nothing cures", [] (Tone3000Download_& t, auto&) { t.setStoredKey ("refused-key"); },
          "Tone3000 download failed: HTTP 401: {\"error\": \"invalid api key\"}" },
        { "401 twice", [] (Tone3000Download_& t, auto&) { t.server.setFaults (R"([{"path": "/downloads/zarav.nam", "status": 401, "body": "no", "times": 2}])"); },
          "Tone3000 download failed: HTTP 401: no" },
        { "cannot create the file", [] (Tone3000Download_& t, auto&) { t.folder.write ("library/Models", "a file, not a folder"); },
          "Tone3000 download failed: Failed to create model file" },
        { "cannot move into place", [] (Tone3000Download_& t, auto&) { t.folder.write ("library/Models/" + t.target().getFileName() + "/inside", "x"); },
          "Tone3000 download failed: Failed to finalise downloaded model file" },
        { "site-relative address", [] (auto&, Tone3000ModelInfo& m) { m.modelUrl = "/downloads/missing.nam"; },
          "Tone3000 download failed: HTTP 404: {\"error\": \"file not found\"}" },
    };
    for (const auto& row : rows)
    {
        SCOPED_TRACE (row.name);
        server.control ("/_control/reset");
        server.configure ("{\"files\": {\"zarav.nam\": " + juce::JSON::toString (served.getFullPathName()) + ", \"missing.nam\": \"/nonexistent/x\"}}");
        setSession ({}, {});
        setStoredKey ("test-key");
        folder.file ("library").deleteRecursively();
        auto model = record;
        row.setUp (*this, model);
        download (model);
        EXPECT_EQ (processor->getStatusMessage(), row.status);
        EXPECT_EQ (loadedModelPath(), "");
    }
}

TEST_F (Tone3000Download_, ASecondChoiceWhileOneRunsIsRefusedAndLeavesTheFirstAlone)
{
    // The 600 ms delay keeps the first download running while the second start is attempted.
    server.setFaults (R"([{"path": "/downloads/zarav.nam", "delayMs": 600}])");
    processor->startTone3000Download (record);
    auto other = record;
    other.modelName = "Other";
    processor->startTone3000Download (other);
    // The refusal is reported through the status at once. The single download request at the end
    // shows that the second choice never started.
    EXPECT_EQ (processor->getStatusMessage(), "Tone3000 download already in progress...");
    ASSERT_TRUE (processor->waitForTone3000Download (kWaitMs));
    ASSERT_TRUE (processor->waitForAssetLoads (kWaitMs));
    EXPECT_TRUE (target().existsAsFile());
    EXPECT_EQ (loadedModelPath(), target().getFullPathName());
    EXPECT_EQ (server.requestsTo ("/downloads/zarav.nam").size(), 1);
}

TEST_F (Tone3000Download_, TheProcessorJoinsARunningDownloadWhenItGoes)
{
    // The delay keeps the download thread busy while reset destroys the processor, and the test
    // passes as long as destruction returns without crashing.
    server.setFaults (R"([{"path": "/downloads/zarav.nam", "delayMs": 500}])");
    processor->startTone3000Download (record);
    processor.reset(); // must not crash or leave the thread behind
    SUCCEED();
}
