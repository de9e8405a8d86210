// The online library against a hostile or broken service: credentials reach only the service's
// own origin, keys with control characters never become headers, a session never outlives its
// key, answers are bounded in size and time, closing never waits on the network, and a search
// answer can make neither unbounded requests nor name local files.

#include <chrono>
#include <future>
#include <thread>

#include "content/assets/DefaultModel.h"
#include "online/OnlineTestSupport.h"
#include "online/Tone3000DownloadName.h"
#include "online/Tone3000SearchForm.h"
#include "online/Tone3000SearchGate.h"
#include "online/Tone3000Transfer.h"
#include "support/RenderToolRun.h"

using namespace rigforge;
using namespace rigforge::test;

namespace
{
// Wait limit, in milliseconds, for downloads and the asset loads they start.
constexpr int kWaitMs = 30000;
const char* const kSession = "/api/v1/auth/session";
// Full server path behind the client's "/tones/search"; the tests pass the short form to the
// client and look up requests by this one.
const char* const kSearch = "/api/v1/tones/search";

// Elapsed milliseconds on the steady clock, which wall-clock changes cannot move.
int millisecondsSince (std::chrono::steady_clock::time_point start)
{
    return static_cast<int> (std::chrono::duration_cast<std::chrono::milliseconds> (std::chrono::steady_clock::now() - start).count());
}

// Builds a one-entry fault list that makes the test server answer path with status 200 and body.
// The body is encoded twice: the inner toString makes it JSON text, and the outer one turns that
// text into a JSON string for the fault's "body" field.
juce::String faultAnswering (const char* path, const juce::var& body)
{
    return juce::String ("[{\"path\": \"") + path + "\", \"status\": 200, \"body\": " + juce::JSON::toString (juce::JSON::toString (body)) + "}]";
}
} // namespace

//==================================================================================================
// Where credentials go

TEST (Tone3000Credentials, OnlyTheSitesOwnOriginOverHttpsOrALoopbackSiteGetsThem)
{
    // One case: the address to fetch, the configured site address, and whether credentials may go
    // with the request.
    struct Row
    {
        const char* address;
        const char* site;
        bool carries;
    };
    const Row rows[] = {
        { "https://www.tone3000.com/downloads/a.nam", "https://www.tone3000.com", true },
        { "HTTPS://WWW.Tone3000.com:443/a", "https://www.tone3000.com", true },
        { "http://www.tone3000.com/a", "https://www.tone3000.com", false },         // plain http
        { "https://www.tone3000.com:8443/a", "https://www.tone3000.com", false },   // another port
        { "https://cdn.tone3000.com/a", "https://www.tone3000.com", false },        // another host
        { "https://www.tone3000.com.evil.test/a", "https://www.tone3000.com", false },
        { "https://www.tone3000.com@evil.test/a", "https://www.tone3000.com", false }, // user info
        { "https://192.168.1.20/a", "https://www.tone3000.com", false },            // a LAN address
        { "ftp://www.tone3000.com/a", "https://www.tone3000.com", false },
        { "file:///etc/passwd", "https://www.tone3000.com", false },
        { "/downloads/a.nam", "https://www.tone3000.com", false },                  // not absolute
        { "http://127.0.0.1:5000/a", "http://127.0.0.1:5000", true },               // our tests
        { "http://127.0.0.1:5001/a", "http://127.0.0.1:5000", false },
        { "http://localhost:5000/a", "http://127.0.0.1:5000", false },
        { "http://192.168.1.20/a", "http://192.168.1.20", false },                  // plain http off loopback
        { "http://www.tone3000.com/a", "http://www.tone3000.com", false },
    };
    for (const auto& row : rows)
        EXPECT_EQ (mayCarryTone3000Credentials (row.address, row.site), row.carries) << row.address << " for " << row.site;
}

class Tone3000CredentialFlow : public OnlineTest
{
public:
    // Both servers serve the same model file and a key is stored. The record points at the other
    // server, so every download here crosses origins unless a test repoints it.
    void SetUp() override
    {
        OnlineTest::SetUp();
        ASSERT_TRUE (other.isRunning());
        ASSERT_TRUE (getDefaultModelFile().copyFileTo (served));
        // Maps the served name to its path on disk, JSON-encoded so any quotes or backslashes in
        // the path survive.
        const auto files = "{\"files\": {\"zarav.nam\": " + juce::JSON::toString (served.getFullPathName()) + "}}";
        server.configure (files);
        other.configure (files);
        setStoredKey ("test-key");
        record.title = "Elsewhere";
        record.modelName = "Clean";
        record.modelUrl = other.siteAddress() + "/downloads/zarav.nam";
    }

    // Where the download should land: the library's Models folder, under the name
    // tone3000DownloadFileName gives the record.
    juce::File target() const { return folder.file ("library/Models").getChildFile (tone3000DownloadFileName (record)); }

    // Waits for the download and then the asset load it starts, so the status message is final
    // when a test reads it.
    void download()
    {
        processor->startTone3000Download (record);
        ASSERT_TRUE (processor->waitForTone3000Download (kWaitMs));
        ASSERT_TRUE (processor->waitForAssetLoads (kWaitMs));
    }

    StandinServer other; // the same machine, another port: another origin
    juce::File served = folder.file ("served.nam");
    Tone3000ModelInfo record;
};

TEST_F (Tone3000CredentialFlow, AModelOnAnotherOriginIsFetchedWithoutCredentials)
{
    // Lets the other server serve its file without a login, so the fetch succeeds with no header.
    other.configure (R"({"openDownloads": true})");
    download();
    EXPECT_TRUE (target().existsAsFile()) << processor->getStatusMessage();
    const auto seen = other.requestsTo ("/downloads/zarav.nam");
    ASSERT_EQ (seen.size(), 1);
    // An empty header value means the request carried no authorization at all.
    EXPECT_EQ (header (seen[0], "authorization"), "");
}

// Without openDownloads the other server demands a login. The status names both origins and says
// the key goes only to the site's own.
TEST_F (Tone3000CredentialFlow, AnotherOriginThatAsksForALoginIsRefusedWithAClearStatus)
{
    download();
    EXPECT_FALSE (target().exists());
    EXPECT_EQ (processor->getStatusMessage(),
               "Tone3000 download failed: HTTP 401: " + tone3000Origin (other.siteAddress())
                   + " asks for a login, but the Tone3000 key is only ever sent to " + tone3000Origin (server.siteAddress()));
    for (const auto& request : other.requests())
        EXPECT_EQ (header (request, "authorization"), "");
    // No renewal for a host that never gets the session anyway.
    EXPECT_LE (server.requestsTo (kSession).size(), 1);
}

// The first hop, on the site's own origin, carries the Bearer header, and the redirected hop to
// the other origin carries none.
TEST_F (Tone3000CredentialFlow, ARedirectToAnotherOriginDropsTheCredentials)
{
    other.configure (R"({"openDownloads": true})");
    record.modelUrl = server.siteAddress() + "/downloads/moved.nam";
    server.setFaults ("[{\"path\": \"/downloads/moved.nam\", \"status\": 302, \"location\": \"" + other.siteAddress()
                      + "/downloads/zarav.nam\"}]");
    download();
    EXPECT_TRUE (target().existsAsFile()) << processor->getStatusMessage();
    const auto moved = server.requestsTo ("/downloads/moved.nam");
    ASSERT_EQ (moved.size(), 1);
    EXPECT_TRUE (header (moved[0], "authorization").startsWith ("Bearer ")); // the site itself gets them
    const auto seen = other.requestsTo ("/downloads/zarav.nam");
    ASSERT_EQ (seen.size(), 1);
    EXPECT_EQ (header (seen[0], "authorization"), "");
}

TEST_F (Tone3000CredentialFlow, ARedirectToAnotherSchemeIsRefused)
{
    record.modelUrl = server.siteAddress() + "/downloads/moved.nam";
    // Each round's setFaults replaces the last, so the same path redirects first to ftp and then
    // to file. Both are refused with the location in the message, and no file is written.
    for (const auto* location : { "ftp://127.0.0.1:1/zarav.nam", "file:///etc/passwd" })
    {
        SCOPED_TRACE (location);
        server.setFaults (juce::String ("[{\"path\": \"/downloads/moved.nam\", \"status\": 302, \"location\": \"") + location + "\"}]");
        download();
        EXPECT_EQ (processor->getStatusMessage(),
                   juce::String ("Tone3000 download failed: Refused redirect (only http and https are followed): ") + location);
        EXPECT_FALSE (target().exists());
    }
}

TEST_F (Tone3000CredentialFlow, AnApiRedirectToAnotherOriginKeepsTheTokenAtHome)
{
    juce::String token, error, answer;
    // Gets a token first, so the redirect fault that follows affects only the search request.
    ASSERT_TRUE (client().getTone3000BearerToken (token, error)) << error;
    server.setFaults (juce::String ("[{\"path\": \"") + kSearch + "\", \"status\": 307, \"location\": \"" + other.siteAddress()
                      + "/api/v1/tones/search\"}]");
    int status = 0;
    // A 307 keeps the request as it was, but the copy sent to the other origin has no
    // authorization. That server answers 401, which comes back as the status.
    client().getTone3000Json ("/tones/search", {}, token, answer, status, error);
    const auto seen = other.requestsTo (kSearch);
    ASSERT_EQ (seen.size(), 1);
    EXPECT_EQ (header (seen[0], "authorization"), "");
    EXPECT_EQ (status, 401);
}

//==================================================================================================
// Keys with control characters

TEST_F (Tone3000CredentialFlow, AKeyWithControlCharactersIsNeverSentAsAHeader)
{
    // Carriage return with line feed, a line feed alone, a tab and DEL all count as control
    // characters.
    for (const auto* key : { "key\r\nX-Injected: 1", "key\nX-Injected: 1", "ke\ty", "key\x7f" })
    {
        // Escapes CR and LF so the trace stays on one line.
        SCOPED_TRACE (juce::String (key).replace ("\r", "\\r").replace ("\n", "\\n"));
        // Clears the server's request log so the final check sees only this round's requests.
        server.control ("/_control/reset");
        juce::String answer, error;
        int status = -1;
        EXPECT_FALSE (client().getTone3000Json ("/tones/search", {}, key, answer, status, error));
        EXPECT_EQ (error, "Token/API key holds control characters");
        // Clears the session so getTone3000Authorised has to work from the stored key rather than
        // a cached session.
        setSession ({}, {});
        setStoredKey (key);
        EXPECT_FALSE (client().getTone3000Authorised ("/tones/search", {}, answer, status, error));
        EXPECT_EQ (error, "Token/API key holds control characters");
        // Both refusals happen before any connection: the server saw nothing.
        EXPECT_TRUE (server.requests().isEmpty()) << juce::JSON::toString (server.requests());
    }
}

// A saved token with control characters restores as empty. The restore also drops the "before"
// token, so it replaces the setting rather than keeping it.
TEST (Tone3000Keys, AStateBlockKeyWithControlCharactersIsNotRestored)
{
    RigforgeAudioProcessor source (ProcessorOptions::isolated());
    {
        const StateLock::ScopedLockType lock (source.getRigState().stateLock);
        source.getRigState().settings.tone3000ApiToken = "good\r\nX-Injected: 1";
    }
    juce::MemoryBlock block;
    source.getStateInformation (block);

    RigforgeAudioProcessor restored (ProcessorOptions::isolated());
    {
        const StateLock::ScopedLockType lock (restored.getRigState().stateLock);
        restored.getRigState().settings.tone3000ApiToken = "before";
    }
    restored.setStateInformation (block.getData(), static_cast<int> (block.getSize()));
    const StateLock::ScopedLockType lock (restored.getRigState().stateLock);
    EXPECT_EQ (restored.getRigState().settings.tone3000ApiToken, "");
}

// Storing a key with control characters is ignored as a whole: the stored key and the current
// session both stay.
TEST (Tone3000Keys, ThePromptRefusesAKeyWithControlCharactersAndKeepsTheStoredOne)
{
    RigState rig;
    storeTone3000Token (rig, "stored-key");
    rig.onlineSession = { "access", "refresh" };
    storeTone3000Token (rig, "new\r\nX-Injected: 1");
    EXPECT_EQ (rig.settings.tone3000ApiToken, "stored-key");
    EXPECT_EQ (rig.onlineSession.tone3000AccessToken, "access");
}

TEST (Tone3000Keys, TheToolRefusesATokenWithControlCharacters)
{
    // The tool rejects the token with exit code 2 and an error naming the --token option.
    const auto run = runRenderTool ({ "library", "search", "--service", "http://127.0.0.1:9", "--token", "abc\r\nX-Injected: 1" });
    EXPECT_EQ (run.exitCode, 2) << run.output;
    EXPECT_NE (run.output.find ("--token holds control characters"), std::string::npos) << run.output;
}

//==================================================================================================
// A session belongs to its key

class Tone3000SessionKey : public OnlineTest
{
public:
    void SetUp() override
    {
        OnlineTest::SetUp();
        // Replaces the desktop login with a callback that does nothing, so no test here opens one.
        processor->setTone3000LoginDesktop ([] (const juce::String&, const juce::String&) {}, {});
        setStoredKey ("test-key");
    }

    /** Runs `call` on a worker; once the service has the request, runs `meanwhile`, then lets the
        answer go and waits for the worker. */
    void whileTheAnswerIsOnItsWay (const char* path, std::function<void()> call, std::function<void()> meanwhile)
    {
        // A 700 ms delay on that path keeps the answer in flight while meanwhile runs.
        server.setFaults (juce::String ("[{\"path\": \"") + path + "\", \"delayMs\": 700}]");
        auto worker = std::async (std::launch::async, std::move (call));
        // Polls up to 200 × 10 ms = 2 s for the request to reach the server before acting.
        for (int i = 0; i < 200 && server.requestsTo (path).isEmpty(); ++i)
            std::this_thread::sleep_for (std::chrono::milliseconds (10));
        ASSERT_FALSE (server.requestsTo (path).isEmpty());
        meanwhile();
        // Waits for the worker to finish and rethrows anything it threw.
        worker.get();
    }
};

// Resetting the login while the session exchange is in flight discards its result. No session is
// stored, the call reports failure, and it returns an empty token.
TEST_F (Tone3000SessionKey, AnExchangeThatEndsAfterResetLoginStoresNoSession)
{
    juce::String token, error;
    bool chosen = true;
    whileTheAnswerIsOnItsWay (
        kSession, [&] { chosen = client().getTone3000BearerToken (token, error); }, [&] { processor->resetTone3000Login(); });
    EXPECT_EQ (session().tone3000AccessToken, "");
    EXPECT_EQ (session().tone3000RefreshToken, "");
    EXPECT_FALSE (chosen);
    EXPECT_EQ (token, ""); // neither the old session nor the forgotten key is handed out
}

// A session exists first. A new key stored while a refresh is in flight makes the refresh's answer
// be thrown away, while the new key itself stays.
TEST_F (Tone3000SessionKey, ARefreshThatEndsAfterANewKeyStoresNoSession)
{
    juce::String token, error;
    ASSERT_TRUE (client().getTone3000BearerToken (token, error)) << error;
    whileTheAnswerIsOnItsWay (
        "/api/v1/auth/session/refresh", [&] { client().refreshTone3000Session (error); },
        [&] { storeTone3000Token (processor->getRigState(), "another-key"); });
    EXPECT_EQ (session().tone3000AccessToken, "");
    EXPECT_EQ (processor->getRigState().settings.tone3000ApiToken, "another-key");
}

// A state restore during the exchange also discards its answer, even though the restored block
// holds the same key.
TEST_F (Tone3000SessionKey, AnExchangeThatEndsAfterAStateRestoreStoresNoSession)
{
    juce::MemoryBlock block;
    processor->getStateInformation (block); // holds "test-key"
    juce::String token, error;
    whileTheAnswerIsOnItsWay (
        kSession, [&] { client().getTone3000BearerToken (token, error); },
        [&] { processor->setStateInformation (block.getData(), static_cast<int> (block.getSize())); });
    EXPECT_EQ (session().tone3000AccessToken, "");
}

//==================================================================================================
// Bounded in size and time

class Tone3000Bounds : public OnlineTest
{
public:
    void SetUp() override
    {
        OnlineTest::SetUp();
        setStoredKey ("test-key");
        ASSERT_TRUE (getDefaultModelFile().copyFileTo (served));
        server.configure ("{\"files\": {\"zarav.nam\": " + juce::JSON::toString (served.getFullPathName()) + "}}");
        record.title = "Big";
        record.modelName = "Model";
        record.modelUrl = server.siteAddress() + "/downloads/zarav.nam";
    }

    // Clears answer and error so each call's outputs are its own.
    bool authorisedSearch()
    {
        answer = {};
        error = {};
        int status = 0;
        return client().getTone3000Authorised ("/tones/search", {}, answer, status, error);
    }

    void download()
    {
        processor->startTone3000Download (record);
        ASSERT_TRUE (processor->waitForTone3000Download (kWaitMs));
        ASSERT_TRUE (processor->waitForAssetLoads (kWaitMs));
    }

    // Lists only the files directly in Models, to prove that no partial download stayed behind.
    juce::StringArray filesInModels() const
    {
        juce::StringArray names;
        for (const auto& file : folder.file ("library/Models").findChildFiles (juce::File::findFiles, false, "*"))
            names.add (file.getFileName());
        return names;
    }

    juce::String answer, error;
    juce::File served = folder.file ("served.nam");
    Tone3000ModelInfo record;
};

// With the API cap at 100000 bytes, a 3,000,000-byte answer is refused whether or not the server
// states its length, and answer stays empty. Restoring the default caps then shows an ordinary
// search fits.
TEST_F (Tone3000Bounds, AnApiAnswerLargerThanTheCapIsRefused)
{
    client().setAnswerCaps (100000, Tone3000Client::kMaxModelBytes);
    for (const auto* hidden : { "false", "true" })
    {
        SCOPED_TRACE (juce::String ("length hidden: ") + hidden);
        server.setFaults (juce::String ("[{\"path\": \"") + kSearch + "\", \"hugeBytes\": 3000000, \"hideLength\": " + hidden + "}]");
        EXPECT_FALSE (authorisedSearch());
        EXPECT_TRUE (error.startsWith ("Answer too large: ")) << error;
        EXPECT_TRUE (error.endsWith (" bytes, the limit is 100000 bytes")) << error;
        EXPECT_EQ (answer, "");
    }
    client().setAnswerCaps (Tone3000Client::kMaxApiAnswerBytes, Tone3000Client::kMaxModelBytes);
    EXPECT_TRUE (authorisedSearch()) << error; // the answers the service normally gives fit
}

// The model cap is 1 << 20 bytes and the file is one byte more. With the length stated, the
// message gives the exact size; with it hidden, reading stops partway, so only the prefix is
// checked.
TEST_F (Tone3000Bounds, AModelLargerThanTheCapNeverLands)
{
    client().setAnswerCaps (Tone3000Client::kMaxApiAnswerBytes, 1 << 20);
    const auto tooLarge = (1 << 20) + 1;
    struct Row
    {
        const char* hidden;
        juce::String status;
    };
    const Row rows[] = {
        { "false", "Tone3000 download failed: Model file too large (Answer too large: " + juce::String (tooLarge)
                       + " bytes, the limit is 1 MB)" },
        { "true", "Tone3000 download failed: Model file too large (Answer too large: " }, // stopped as it passes the cap
    };
    for (const auto& row : rows)
    {
        SCOPED_TRACE (juce::String ("length hidden: ") + row.hidden);
        server.setFaults ("[{\"path\": \"/downloads/zarav.nam\", \"hugeBytes\": " + juce::String (tooLarge) + ", \"hideLength\": " + row.hidden + "}]");
        download();
        EXPECT_TRUE (processor->getStatusMessage().startsWith (row.status)) << processor->getStatusMessage();
        EXPECT_TRUE (filesInModels().isEmpty()) << filesInModels().joinIntoString (", ");
    }
}

// Both deadlines are 1200 ms, which the message shows as "1.2 s". A "times" of -1 applies the
// fault to every request. The 6000 ms bound only leaves room for a slow machine.
TEST_F (Tone3000Bounds, AServiceThatTricklesIsCutOffAtTheDeadline)
{
    // 200 bytes a second passes the stall limit for ever; only the deadline ends it.
    client().setDeadlines (1200, 1200);
    server.setFaults (juce::String ("[{\"path\": \"") + kSearch + "\", \"trickleBps\": 200, \"times\": -1},"
                      + "{\"path\": \"/downloads/zarav.nam\", \"trickleBps\": 200, \"times\": -1}]");
    const auto started = std::chrono::steady_clock::now();
    EXPECT_FALSE (authorisedSearch());
    EXPECT_EQ (error, "No complete answer within 1.2 s");
    EXPECT_LT (millisecondsSince (started), 6000);

    download();
    EXPECT_EQ (processor->getStatusMessage(), "Tone3000 download failed: No complete answer within 1.2 s");
    EXPECT_TRUE (filesInModels().isEmpty()) << filesInModels().joinIntoString (", ");
}

TEST_F (Tone3000Bounds, ClosingDuringADownloadNeverWaitsOnTheNetwork)
{
    // The client's own time-outs: the service holds its answers far longer than closing may take.
    client().setConnectionTimeouts (Tone3000Client::kApiTimeoutMs, Tone3000Client::kDownloadTimeoutMs);
    // The server holds the model answer for 5000 ms. The loop polls up to 3 s for the request to
    // arrive, and the short sleep leaves the download waiting on the answer.
    server.setFaults (R"([{"path": "/downloads/zarav.nam", "delayMs": 5000}])");
    processor->startTone3000Download (record);
    for (int i = 0; i < 300 && server.requestsTo ("/downloads/zarav.nam").isEmpty(); ++i)
        std::this_thread::sleep_for (std::chrono::milliseconds (10));
    ASSERT_FALSE (server.requestsTo ("/downloads/zarav.nam").isEmpty());
    std::this_thread::sleep_for (std::chrono::milliseconds (200)); // waiting for the answer

    const auto started = std::chrono::steady_clock::now();
    // Destroying the processor has to finish well inside the 5000 ms delay, so closing cannot wait
    // for the answer.
    processor.reset();
    EXPECT_LT (millisecondsSince (started), 1000);
}

TEST_F (Tone3000Bounds, ClosingAResultWindowsGateEndsItsSearchAtOnceAndNothingElse)
{
    client().setConnectionTimeouts (Tone3000Client::kApiTimeoutMs, Tone3000Client::kDownloadTimeoutMs);
    server.setFaults (juce::String ("[{\"path\": \"") + kSearch + "\", \"delayMs\": 5000}]");
    // The search runs inside the gate on a worker. Closing the gate must end it within a second,
    // reported as "Cancelled".
    Tone3000SearchGate gate;
    bool answered = true;
    auto fetch = std::async (std::launch::async, [&] {
        gate.runIfOpen ([&] { answered = authorisedSearch(); });
    });
    for (int i = 0; i < 300 && server.requestsTo (kSearch).isEmpty(); ++i)
        std::this_thread::sleep_for (std::chrono::milliseconds (10));
    ASSERT_FALSE (server.requestsTo (kSearch).isEmpty());

    const auto started = std::chrono::steady_clock::now();
    gate.close();
    EXPECT_LT (millisecondsSince (started), 1000);
    fetch.get();
    EXPECT_FALSE (answered);
    EXPECT_EQ (error, "Cancelled");
    // This search runs outside the closed gate, so closing affected only the search it was
    // running.
    EXPECT_TRUE (authorisedSearch()) << error; // the client itself goes on working
}

//==================================================================================================
// What a search answer can make the client do

class Tone3000SearchBounds : public OnlineTest
{
public:
    void SetUp() override
    {
        OnlineTest::SetUp();
        setStoredKey ("test-key");
    }

    // Builds one tone as a search answer gives it, with a single standard-size model at modelUrl.
    // The vars hold the dynamic objects by reference count.
    static juce::var tone (int id, const juce::String& modelUrl)
    {
        auto* object = new juce::DynamicObject();
        object->setProperty ("id", juce::String (id));
        object->setProperty ("title", "Tone " + juce::String (id));
        object->setProperty ("platform", "nam");
        auto* model = new juce::DynamicObject();
        model->setProperty ("id", "1");
        model->setProperty ("name", "Standard");
        model->setProperty ("size", "standard");
        model->setProperty ("model_url", modelUrl);
        object->setProperty ("models", juce::Array<juce::var> { juce::var (model) });
        return juce::var (object);
    }

    // Runs the processor's search with the given page size; it fills error and page.
    std::vector<Tone3000ModelInfo> search (int pageSize)
    {
        Tone3000SearchRequest request;
        request.pageSize = pageSize;
        return processor->searchTone3000 (request, error, page);
    }

    juce::String error;
    Tone3000PageInfo page;
};

// The answer lists 40 tones, but with a page size of 5 the client asks for model details only 5
// times.
TEST_F (Tone3000SearchBounds, APageLongerThanAskedForMakesNoMoreModelRequestsThanThePageSize)
{
    juce::Array<juce::var> tones;
    for (int id = 1; id <= 40; ++id)
        tones.add (tone (id, "/downloads/" + juce::String (id) + ".nam"));
    auto* body = new juce::DynamicObject();
    body->setProperty ("data", tones);
    server.setFaults (faultAnswering (kSearch, juce::var (body)));
    search (5);
    EXPECT_EQ (server.requestsTo ("/api/v1/models").size(), 5);
}

// Of the four tones, the file:, FILE: and ftp: addresses are dropped. Only the "/downloads/4.nam"
// address survives, joined to the site address.
TEST_F (Tone3000SearchBounds, AServiceAnswerNeverNamesALocalFile)
{
    juce::Array<juce::var> tones;
    tones.add (tone (1, "file:models/Zarav Clean.nam"));
    tones.add (tone (2, "FILE:///etc/passwd"));
    tones.add (tone (3, "ftp://127.0.0.1/x.nam"));
    tones.add (tone (4, "/downloads/4.nam"));
    server.configure ("{\"tones\": " + juce::JSON::toString (tones) + "}");
    const auto models = search (10);
    ASSERT_EQ (models.size(), 1u) << error;
    EXPECT_EQ (models[0].modelUrl, server.siteAddress() + "/downloads/4.nam");
}
