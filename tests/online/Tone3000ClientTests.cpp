// The API client against our stand-in service: what it sends, the session it keeps, the one
// renewal and retry on 401, and every error text it produces.

#include <functional>

#include "online/OnlineTestSupport.h"

using namespace rigforge;
using namespace rigforge::test;

namespace
{
const char* const kModels = "/api/v1/models";
const char* const kSession = "/api/v1/auth/session";
const char* const kRefresh = "/api/v1/auth/session/refresh";

// The query is built in insertion order, and the test below checks that the client sends it in
// that same order.
juce::StringPairArray toneQuery()
{
    juce::StringPairArray query;
    query.set ("tone_id", "1");
    query.set ("page", "1");
    query.set ("page_size", "25");
    return query;
}
} // namespace

using Tone3000Client_ = OnlineTest;

TEST_F (Tone3000Client_, WithoutKeyOrSessionEveryAuthorisedCallFailsAndSendsNothing)
{
    // The response and status start non-empty ("x" and 7), so the test can see both reset to empty
    // and 0 on the early failure.
    juce::String response = "x", error;
    int status = 7;
    EXPECT_FALSE (client().getTone3000Authorised ("/models", toneQuery(), response, status, error));
    EXPECT_EQ (error, "Token/API key is empty");
    EXPECT_EQ (status, 0);
    EXPECT_EQ (response, "");
    EXPECT_TRUE (server.requests().isEmpty());
}

TEST_F (Tone3000Client_, FirstCallExchangesTheStoredKeyThenSendsTheAccessToken)
{
    // The padding shows that the key is trimmed before the exchange, because the exchange body
    // carries exactly "test-key".
    setStoredKey ("  test-key ");
    juce::String response, error;
    int status = 0;
    ASSERT_TRUE (client().getTone3000Authorised ("/models", toneQuery(), response, status, error)) << error;
    EXPECT_EQ (status, 200);
    EXPECT_TRUE (response.contains ("tone-1-standard"));

    const auto requests = server.requests();
    // There are exactly two requests: the session exchange, then the authorised GET.
    ASSERT_EQ (requests.size(), 2);
    EXPECT_EQ (header (requests[0], "method"), "POST");
    EXPECT_EQ (header (requests[0], "path"), kSession);
    EXPECT_EQ (juce::JSON::parse (header (requests[0], "body")).getProperty ("api_key", {}).toString(), "test-key");
    EXPECT_EQ (header (requests[0], "contentType"), "application/json");
    EXPECT_EQ (header (requests[0], "accept"), "application/json");

    const auto stored = session();
    EXPECT_TRUE (stored.tone3000AccessToken.startsWith ("at-"));
    EXPECT_TRUE (stored.tone3000RefreshToken.startsWith ("rt-"));
    EXPECT_EQ (header (requests[1], "path"), kModels);
    EXPECT_EQ (header (requests[1], "query"), "tone_id=1&page=1&page_size=25");
    EXPECT_EQ (header (requests[1], "authorization"), "Bearer " + stored.tone3000AccessToken);
    EXPECT_EQ (header (requests[1], "accept"), "application/json");
}

TEST_F (Tone3000Client_, AStoredValueTheServiceWillNotExchangeIsStillSentAsTheBearerToken)
{
    server.configure (R"({"bearerKeys": ["personal-token"]})");
    setStoredKey ("personal-token");
    juce::String token, error;
    ASSERT_TRUE (client().getTone3000BearerToken (token, error));
    EXPECT_EQ (token, "personal-token");
    EXPECT_EQ (error, ""); // the exchange's error is dropped
    EXPECT_EQ (session().tone3000AccessToken, "");

    juce::String response;
    int status = 0;
    EXPECT_TRUE (client().getTone3000Authorised ("/models", toneQuery(), response, status, error)) << error;
    EXPECT_EQ (header (server.requestsTo (kModels)[0], "authorization"), "Bearer personal-token");
}

TEST_F (Tone3000Client_, A401RenewsTheSessionAndRetriesOnceWithTheNewToken)
{
    setStoredKey ("test-key");
    juce::String response, error;
    int status = 0;
    ASSERT_TRUE (client().getTone3000Authorised ("/models", toneQuery(), response, status, error)) << error;
    const auto first = session();
    // Only access tokens stop working here. The second call therefore meets a 401, and the client
    // renews the session through the still-valid refresh token.
    server.expireTokens (false);

    ASSERT_TRUE (client().getTone3000Authorised ("/models", toneQuery(), response, status, error)) << error;
    EXPECT_EQ (status, 200);
    const auto renewed = session();
    EXPECT_NE (renewed.tone3000AccessToken, first.tone3000AccessToken);

    const auto refreshes = server.requestsTo (kRefresh);
    ASSERT_EQ (refreshes.size(), 1);
    // Both bodies are reparsed and reserialised before comparing, so only the content is compared;
    // the next check looks at the key order in the raw text separately.
    EXPECT_EQ (juce::JSON::toString (juce::JSON::parse (header (refreshes[0], "body")), true),
               juce::JSON::toString (juce::JSON::parse ("{\"access_token\": \"" + first.tone3000AccessToken + "\", \"refresh_token\": \""
                                                        + first.tone3000RefreshToken + "\"}"),
                                     true));
    EXPECT_TRUE (header (refreshes[0], "body").indexOf ("access_token") < header (refreshes[0], "body").indexOf ("refresh_token"));
    const auto gets = server.requestsTo (kModels);
    // There are three GETs: the first call's GET, the second call's GET rejected with the old
    // token, and its retry with the renewed one.
    ASSERT_EQ (gets.size(), 3);
    EXPECT_EQ (header (gets[1], "authorization"), "Bearer " + first.tone3000AccessToken);
    EXPECT_EQ (header (gets[2], "authorization"), "Bearer " + renewed.tone3000AccessToken);
    // The renewal went through the refresh path, so no second key exchange was made.
    EXPECT_EQ (server.requestsTo (kSession).size(), 1); // no new exchange
}

TEST_F (Tone3000Client_, AnExpiredRefreshFallsBackToTheKeyExchange)
{
    setStoredKey ("test-key");
    juce::String response, error;
    int status = 0;
    ASSERT_TRUE (client().getTone3000Authorised ("/models", toneQuery(), response, status, error)) << error;
    // Refresh tokens die too, so the refresh is refused and the client falls back to exchanging
    // the stored key again.
    server.expireTokens (true);

    ASSERT_TRUE (client().getTone3000Authorised ("/models", toneQuery(), response, status, error)) << error;
    juce::StringArray order;
    for (const auto& request : server.requests())
        order.add (header (request, "path"));
    // The logged order is: exchange, first GET, rejected GET, refused refresh, new exchange, then
    // the retry that succeeds.
    EXPECT_EQ (order, juce::StringArray ({ kSession, kModels, kModels, kRefresh, kSession, kModels }));
}

TEST_F (Tone3000Client_, ASecond401EndsWithItsAnswerAndNoThirdRequest)
{
    setStoredKey ("test-key");
    // "times": 2 makes both the first GET and the retry answer 401. The padded body shows that the
    // error text is trimmed.
    server.setFaults (R"([{"path": "/api/v1/models", "status": 401, "body": "  still locked out  ", "times": 2}])");
    juce::String response, error;
    int status = 0;
    EXPECT_FALSE (client().getTone3000Authorised ("/models", toneQuery(), response, status, error));
    EXPECT_EQ (error, "HTTP 401: still locked out");
    EXPECT_EQ (status, 401);
    EXPECT_EQ (server.requestsTo (kModels).size(), 2);
    EXPECT_EQ (server.requestsTo (kRefresh).size(), 1);
}

TEST_F (Tone3000Client_, A401NothingCanCureKeepsTheFirstAnswerAndTheLastError)
{
    setStoredKey ("refused-key");
    juce::String response, error;
    int status = 0;
    EXPECT_FALSE (client().getTone3000Authorised ("/models", toneQuery(), response, status, error));
    EXPECT_EQ (status, 401);
    EXPECT_EQ (error, "HTTP 401: {\"error\": \"invalid api key\"}");
    // After the failure, the response holds the GET's own 401 body while the error holds the
    // exchange's refusal.
    EXPECT_EQ (response, "{\"error\": \"unauthorized\"}");
    EXPECT_EQ (server.requestsTo (kModels).size(), 1);
    EXPECT_TRUE (server.requestsTo (kRefresh).isEmpty()); // no refresh token: no refresh request
}

TEST_F (Tone3000Client_, APostAnsweredBelow400SucceedsAndFrom400Fails)
{
    server.setFaults (R"([{"path": "/api/v1/x", "status": 399, "body": "fine"}, {"path": "/api/v1/y", "status": 400, "body": "bad"}])");
    const auto body = juce::JSON::parse (R"({"a": 1})");
    juce::String response, error;
    int status = 0;
    EXPECT_TRUE (client().postTone3000Json ("/x", body, response, status, error));
    EXPECT_EQ (status, 399);
    EXPECT_EQ (response, "fine");
    EXPECT_EQ (error, "");
    EXPECT_FALSE (client().postTone3000Json ("/y", body, response, status, error));
    EXPECT_EQ (status, 400);
    EXPECT_EQ (error, "HTTP 400: bad");
}

TEST_F (Tone3000Client_, AFailedExchangeOrRefreshLeavesTheOldSessionInPlace)
{
    // An existing token pair is stored first. Each faulted answer below carries only one of the
    // two tokens, so both calls must fail without touching the pair.
    setSession ("old-access", "old-refresh");
    server.setFaults (R"([{"path": "/api/v1/auth/session", "status": 200, "body": "{\"access_token\": \"only\"}"},
                          {"path": "/api/v1/auth/session/refresh", "status": 200, "body": "{\"refresh_token\": \"only\"}"}])");
    juce::String error;
    EXPECT_FALSE (client().exchangeTone3000ApiKey ("test-key", error));
    EXPECT_EQ (error, "Auth response missing access/refresh token");
    EXPECT_FALSE (client().refreshTone3000Session (error));
    EXPECT_EQ (error, "Auth response missing access/refresh token");
    EXPECT_EQ (session().tone3000AccessToken, "old-access");
    EXPECT_EQ (session().tone3000RefreshToken, "old-refresh");
}

TEST_F (Tone3000Client_, ErrorTexts)
{
    struct Row
    {
        // In each row, setUp prepares the fixture, call runs one client operation and reports
        // error and status, and the last two fields are the expected results.
        const char* name;
        std::function<void (Tone3000Client_&)> setUp;
        std::function<bool (Tone3000Client&, juce::String&, int&)> call;
        juce::String error;
        int status;
    };
    const auto authorisedGet = [] (Tone3000Client& c, juce::String& error, int& status) {
        juce::String response;
        return c.getTone3000Authorised ("/models", toneQuery(), response, status, error);
    };
    const auto exchange = [] (Tone3000Client& c, juce::String& error, int& status) {
        // The exchange takes no status argument, so the lambda sets status to 0 itself. This is
        // why the exchange rows expect 0 even for an HTTP 401.
        status = 0;
        return c.exchangeTone3000ApiKey ("test-key", error);
    };
    const auto refresh = [] (Tone3000Client& c, juce::String& error, int& status) {
        status = 0;
        return c.refreshTone3000Session (error);
    };
    // The body is 141 characters, one more than the 140 kept, so the expected error holds the
    // first 140 followed by "...".
    const auto longBody = juce::String::repeatedString ("z", 141);
    const std::vector<Row> rows {
        { "no key, no session", [] (auto&) {}, authorisedGet, "Token/API key is empty", 0 },
        { "empty key to exchange", [] (auto&) {}, [] (Tone3000Client& c, juce::String& e, int& s) { s = 0; return c.exchangeTone3000ApiKey ("  ", e); },
          "Token/API key is empty", 0 },
        { "connection dropped", [] (Tone3000Client_& t) { t.setStoredKey ("test-key"); t.server.setFaults (R"([{"path": "/api/v1/auth/session", "drop": true}, {"path": "/api/v1/models", "drop": true}])"); },
          authorisedGet, "No response from Tone3000", 0 },
        { "slow answer", [] (Tone3000Client_& t) { t.setSession ("a", "r"); t.server.configure (R"({"bearerKeys": ["a"]})"); t.server.setFaults (R"([{"path": "/api/v1/models", "delayMs": 3500}])"); },
          authorisedGet, "No response from Tone3000", 0 },
        { "server error", [] (Tone3000Client_& t) { t.setStoredKey ("test-key"); t.server.setFaults (R"([{"path": "/api/v1/models", "status": 500, "body": " boom "}])"); },
          authorisedGet, "HTTP 500: boom", 500 },
        { "long error answer", [longBody] (Tone3000Client_& t) { t.setStoredKey ("test-key"); t.server.setFaults ("[{\"path\": \"/api/v1/models\", \"status\": 503, \"body\": \"" + longBody + "\"}]"); },
          authorisedGet, "HTTP 503: " + longBody.substring (0, 140) + "...", 503 },
        { "blank error answer", [] (Tone3000Client_& t) { t.setStoredKey ("test-key"); t.server.setFaults (R"([{"path": "/api/v1/models", "status": 404, "body": "  \n "}])"); },
          authorisedGet, "HTTP 404", 404 },
        { "refused key", [] (auto&) {}, [] (Tone3000Client& c, juce::String& e, int& s) { s = 0; return c.exchangeTone3000ApiKey ("nope", e); },
          "HTTP 401: {\"error\": \"invalid api key\"}", 0 },
        { "auth answer not JSON", [] (Tone3000Client_& t) { t.server.setFaults (R"([{"path": "/api/v1/auth/session", "status": 200, "body": "<html>"}])"); },
          exchange, "Invalid JSON in auth response", 0 },
        { "auth answer without refresh token", [] (Tone3000Client_& t) { t.server.setFaults (R"([{"path": "/api/v1/auth/session", "status": 200, "body": "{\"access_token\": \"a\"}"}])"); },
          exchange, "Auth response missing access/refresh token", 0 },
        { "refresh without refresh token", [] (Tone3000Client_& t) { t.setSession ("a", " "); }, refresh, "No refresh token available", 0 },
        { "expired refresh", [] (Tone3000Client_& t) { t.setSession ("a", "rt-unknown"); }, refresh, "HTTP 401: {\"error\": \"refresh token expired\"}", 0 },
    };
    for (const auto& row : rows)
    {
        SCOPED_TRACE (row.name);
        setStoredKey ({});
        setSession ({}, {});
        server.control ("/_control/reset");
        row.setUp (*this);
        juce::String error;
        // The status starts at -1, so every row's call must set it; a row that leaves it alone
        // fails the check.
        int status = -1;
        EXPECT_FALSE (row.call (client(), error, status));
        EXPECT_EQ (error, row.error);
        EXPECT_EQ (status, row.status);
    }
}

TEST_F (Tone3000Client_, AServiceThatCannotBeReachedGivesNoResponse)
{
    juce::StreamingSocket probe; // a port that was free a moment ago, with nothing listening on it
    // Listening on port 0 takes any free loopback port. Closing the socket afterwards leaves that
    // port with nothing listening, so the connection is refused.
    ASSERT_TRUE (probe.createListener (0, "127.0.0.1"));
    const auto closedPort = probe.getBoundPort();
    probe.close();
    // The site address is the only input here; the client derives its API base from it, as the
    // next test shows.
    processor->setTone3000SiteAddress ("http://127.0.0.1:" + juce::String (closedPort));
    juce::String response, error;
    int status = -1;
    EXPECT_FALSE (client().postTone3000Json ("/auth/session", juce::JSON::parse ("{}"), response, status, error));
    EXPECT_EQ (error, "No response from Tone3000");
    EXPECT_EQ (status, 0);
}

TEST (Tone3000ClientAddresses, TheBuiltInServiceIsTheLibrarysPublicSiteUnlessSet)
{
    RigforgeAudioProcessor processor (ProcessorOptions::isolated());
    // Without a setting, the built-in site is used, and the API base is that site with "/api/v1"
    // appended.
    EXPECT_EQ (processor.getTone3000SiteAddress(), "https://www.tone3000.com");
    EXPECT_EQ (processor.getTone3000Client().apiBaseAddress(), "https://www.tone3000.com/api/v1");
    // The stored address is trimmed of surrounding spaces and its trailing slash before "/api/v1"
    // is appended.
    processor.setTone3000SiteAddress (" http://127.0.0.1:8080/ ");
    EXPECT_EQ (processor.getTone3000Client().apiBaseAddress(), "http://127.0.0.1:8080/api/v1");
}

TEST_F (Tone3000Client_, RestoringAStateReplacesTheKeyAndForgetsTheSession)
{
    setStoredKey ("saved-key");
    juce::MemoryBlock block;
    // The state is saved while "saved-key" is stored. The key and session are changed afterwards
    // so the restore has something to replace and forget.
    processor->getStateInformation (block);
    setStoredKey ("other");
    setSession ("access", "refresh");
    processor->setStateInformation (block.getData(), static_cast<int> (block.getSize()));
    EXPECT_EQ (processor->getRigState().settings.tone3000ApiToken, "saved-key");
    EXPECT_EQ (session().tone3000AccessToken, "");
    EXPECT_EQ (session().tone3000RefreshToken, "");
}

TEST_F (Tone3000Client_, ADownloadStreamOpensOnlyWebAddresses)
{
    const auto local = folder.write ("secret.txt", "local file");
    std::unique_ptr<juce::InputStream> stream;
    int status = -1;
    // A file URL, a bare path and an ftp address are each refused. No stream is opened, and the
    // status stays 0.
    for (const auto& address : { juce::URL (local).toString (false), local.getFullPathName(), juce::String ("ftp://127.0.0.1/x") })
    {
        EXPECT_FALSE (client().openTone3000DownloadStream (address, "t", stream, status)) << address;
        EXPECT_EQ (stream, nullptr);
        EXPECT_EQ (status, 0);
    }
    // The call returns true even though the status is 401. Success here means that a stream was
    // opened, not that the answer was good.
    EXPECT_TRUE (client().openTone3000DownloadStream (server.siteAddress() + "/downloads/a.nam", "t", stream, status));
    EXPECT_EQ (status, 401);
}
