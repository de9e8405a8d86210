// What the login callback makes of one request: the key, the target, the page it answers with,
// and the address of the login page itself. Pure text; no sockets.

#include <gtest/gtest.h>

#include "online/RawHttpClient.h"
#include "online/Tone3000CallbackRequest.h"
#include "online/Tone3000LoginAddress.h"

using namespace rigforge;

namespace
{
// One row of the key table: a readable name for the test, the raw request text handed to the
// extractor, and the key it must return, where an empty key means that no key is taken.
struct KeyCase
{
    const char* name;
    const char* request;
    const char* key;
};

// The rows first show the accepted forms: a key among other parameters, escapes, plus as a space,
// trimming, the first of two keys, and the name in any case. The rest must yield no key: text
// outside the request line's query, empty or missing values, a near-miss name, and decoded values
// that hold control characters or bytes that are not UTF-8.
const KeyCase keyCases[] = {
    { "plain", "GET /tone3000-auth?api_key=abc123 HTTP/1.1\r\nHost: 127.0.0.1\r\n\r\n", "abc123" },
    { "among other parameters", "GET /tone3000-auth?state=1&api_key=k-9&x=2 HTTP/1.1\r\n\r\n", "k-9" },
    { "encoded plus is a literal plus", "GET /tone3000-auth?api_key=a%2Bb HTTP/1.1\r\n\r\n", "a+b" },
    { "plus is a space", "GET /tone3000-auth?api_key=a+b HTTP/1.1\r\n\r\n", "a b" },
    { "encoded text is decoded and trimmed", "GET /tone3000-auth?api_key=%20key%3D1%20 HTTP/1.1\r\n\r\n", "key=1" },
    { "first of two", "GET /tone3000-auth?api_key=first&api_key=second HTTP/1.1\r\n\r\n", "first" },
    { "capital name found by the lower-case search", "GET /tone3000-auth?API_KEY=Upper HTTP/1.1\r\n\r\n", "Upper" },
    { "empty pieces skipped", "GET /tone3000-auth?&&api_key=z&& HTTP/1.1\r\n\r\n", "z" },
    // A page can make the browser send headers of its choosing: only the request line counts.
    { "key only in a header line is not taken", "GET /favicon.ico HTTP/1.1\r\nReferer: http://h/?api_key=fromHeader&x=1\r\n\r\n", "" },
    { "key only in a cookie is not taken", "GET /tone3000-auth HTTP/1.1\r\nCookie: api_key=fromCookie\r\n\r\n", "" },
    { "key outside the query is not taken", "GET /api_key=inPath HTTP/1.1\r\n\r\n", "" },
    { "request line without CRLF", "GET /tone3000-auth?api_key=noLineEnd HTTP/1.1", "noLineEnd" },
    { "empty value", "GET /tone3000-auth?api_key= HTTP/1.1\r\n\r\n", "" },
    { "no key", "GET /tone3000-auth HTTP/1.1\r\n\r\n", "" },
    { "other parameter name", "GET /tone3000-auth?api_keys=1 HTTP/1.1\r\n\r\n", "" },
    { "favicon", "GET /favicon.ico HTTP/1.1\r\n\r\n", "" },
    { "empty request", "", "" },
    { "header injection refused", "GET /tone3000-auth?api_key=abc%0D%0AX-Evil:%201 HTTP/1.1\r\n\r\n", "" },
    { "control character refused", "GET /tone3000-auth?api_key=ab%01cd HTTP/1.1\r\n\r\n", "" },
    // Escapes that decode to bytes which are not UTF-8 made a string that was read past its end.
    { "escapes that are not UTF-8 refused", "GET /tone3000-auth?api_key=a%2~~Bb%eB%a1 HTTP/1.1\r\n\r\n", "" },
    { "not UTF-8 outside the target refused", "GET / HTTP/1.1\r\nX-Key: api_key=ab%FF%FEcd\r\n\r\n", "" },
    { "escaped UTF-8 kept", "GET /tone3000-auth?api_key=k%C3%A9y HTTP/1.1\r\n\r\n", "k\xc3\xa9y" },
};

// An empty fixture that lets each KeyCase row run as its own parameterised test.
class CallbackKeyExtraction : public testing::TestWithParam<KeyCase>
{
};
} // namespace

TEST_P (CallbackKeyExtraction, FindsTheKeyTheRulesGive)
{
    // Both sides go through fromUTF8, so the escaped-UTF-8 row compares decoded characters and not
    // raw bytes.
    EXPECT_EQ (extractTone3000ApiKey (juce::String::fromUTF8 (GetParam().request)), juce::String::fromUTF8 (GetParam().key));
}

INSTANTIATE_TEST_SUITE_P (Requests, CallbackKeyExtraction, testing::ValuesIn (keyCases),
                          [] (const testing::TestParamInfo<KeyCase>& testCase)
                          {
                              // gtest accepts only letters, digits and underscores in test names,
                              // so the generator keeps letters and spaces and then turns each
                              // space into an underscore. For example, "escaped UTF-8 kept"
                              // becomes "escaped_UTF_kept". Row names must stay distinct after
                              // this stripping, or the instantiation fails.
                              auto name = juce::String (testCase.param.name).retainCharacters (
                                  "abcdefghijklmnopqrstuvwxyzABCDEFGHIJKLMNOPQRSTUVWXYZ ");
                              return name.replaceCharacter (' ', '_').toStdString();
                          });

TEST (Tone3000CallbackOrigin, OnlyRequestsForOurOwnAddressFromNoOtherSiteMayBringAKey)
{
    struct Row
    {
        const char* name;
        const char* headers;
        bool ours;
    };
    const Row rows[] = {
        { "our host and port", "Host: 127.0.0.1:39213\r\n", true },
        { "our own origin", "Host: 127.0.0.1:39213\r\nOrigin: http://127.0.0.1:39213\r\n", true },
        { "header names in any case", "hOsT:127.0.0.1:39213\r\n", true },
        { "no host", "", false },
        { "host without the port", "Host: 127.0.0.1\r\n", false },
        { "another port", "Host: 127.0.0.1:39214\r\n", false },
        { "a rebound name", "Host: evil.test:39213\r\n", false },
        { "localhost", "Host: localhost:39213\r\n", false },
        { "two hosts", "Host: 127.0.0.1:39213\r\nHost: evil.test\r\n", false },
        { "another site's page", "Host: 127.0.0.1:39213\r\nOrigin: https://evil.test\r\n", false },
        { "a sandboxed page", "Host: 127.0.0.1:39213\r\nOrigin: null\r\n", false },
    };
    for (const auto& row : rows)
    {
        // Every row shares the same request line and closing blank line, so only the header block
        // differs between rows.
        const auto request = juce::String ("GET /tone3000-auth?api_key=k HTTP/1.1\r\n") + row.headers + "\r\n";
        // The row name is streamed into the failure message because the loop has no SCOPED_TRACE.
        EXPECT_EQ (isOwnTone3000CallbackRequest (request, 39213), row.ours) << row.name;
    }
    // A Host line in the body, after the header block, does not count.
    EXPECT_FALSE (isOwnTone3000CallbackRequest ("GET / HTTP/1.1\r\n\r\nHost: 127.0.0.1:39213\r\n", 39213));
}

// The parameter name is matched in any case and no '?' is needed before it. The value stops at
// '&', a space, CR or LF, and a missing name gives an empty result.
TEST (Tone3000QueryValue, ValueEndsAtAmpersandSpaceOrLineEnd)
{
    EXPECT_EQ (findTone3000QueryValue ("x?api_key=a1&b=2", "api_key"), "a1");
    EXPECT_EQ (findTone3000QueryValue ("x?api_key=a2 HTTP", "api_key"), "a2");
    EXPECT_EQ (findTone3000QueryValue ("api_key=a3\r\nmore", "api_key"), "a3");
    EXPECT_EQ (findTone3000QueryValue ("api_key=a4\nmore", "api_key"), "a4");
    EXPECT_EQ (findTone3000QueryValue ("Api_Key=MiXeD", "api_key"), "MiXeD");
    EXPECT_EQ (findTone3000QueryValue ("nothing here", "api_key"), "");
}

// The target is the text between the first and second spaces. A line with no space, such as
// "garbage", gives an empty target.
TEST (Tone3000CallbackTarget, IsTheSecondWordOfTheRequestLine)
{
    EXPECT_EQ (tone3000RequestTarget ("GET /tone3000-auth?api_key=1 HTTP/1.1\r\nHost: x\r\n\r\n"), "/tone3000-auth?api_key=1");
    EXPECT_EQ (tone3000RequestTarget ("POST /favicon.ico HTTP/1.0\r\n"), "/favicon.ico");
    EXPECT_EQ (tone3000RequestTarget ("garbage"), "");
}

// With a key, the connected page is chosen whatever the target. Without a key, a target on the
// /tone3000-auth path, even with other parameters, gives the no-key page, and any other target,
// including an empty one, gives the waiting page.
TEST (Tone3000CallbackPage, ThreePagesByKeyAndTarget)
{
    using rigforge::test::kConnectedPage;
    using rigforge::test::kNoKeyPage;
    using rigforge::test::kWaitingPage;
    EXPECT_EQ (tone3000CallbackPage (true, "/tone3000-auth?api_key=1").toStdString(), kConnectedPage);
    EXPECT_EQ (tone3000CallbackPage (true, "/anything").toStdString(), kConnectedPage);
    EXPECT_EQ (tone3000CallbackPage (false, "/tone3000-auth").toStdString(), kNoKeyPage);
    EXPECT_EQ (tone3000CallbackPage (false, "/tone3000-auth?x=1").toStdString(), kNoKeyPage);
    EXPECT_EQ (tone3000CallbackPage (false, "/favicon.ico").toStdString(), kWaitingPage);
    EXPECT_EQ (tone3000CallbackPage (false, "").toStdString(), kWaitingPage);
}

TEST (Tone3000LoginAddress, RedirectUrlIsEscapedAsAParameterValue)
{
    // The redirect address is always loopback with the given port and the fixed /tone3000-auth
    // path.
    EXPECT_EQ (tone3000RedirectUrl (39213), "http://127.0.0.1:39213/tone3000-auth");
    // The redirect address is appended as the redirect_url value with ':' escaped as %3A and '/'
    // as %2F. It follows the API base with "/auth?".
    EXPECT_EQ (tone3000LoginPageAddress ("https://service.example/api/v1", 39213),
               "https://service.example/api/v1/auth?redirect_url=http%3A%2F%2F127.0.0.1%3A39213%2Ftone3000-auth");
    EXPECT_EQ (tone3000LoginPageAddress ("http://127.0.0.1:8000/api/v1", 39240),
               "http://127.0.0.1:8000/api/v1/auth?redirect_url=http%3A%2F%2F127.0.0.1%3A39240%2Ftone3000-auth");
}
