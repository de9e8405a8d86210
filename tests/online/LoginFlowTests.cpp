// The login from start to end with a recording browser and key exchange: what is stored, what is
// exchanged, the status messages of every ending, and that the listener is closed after each.
// Suites named "LoginPorts..." listen on the fixed login ports; the others do not listen.

#include "online/LoginTestFixture.h"

using namespace rigforge;
using namespace rigforge::test;

namespace
{
class LoginPortsFlow : public LoginFixture
{
};

class LoginCommands : public LoginFixture
{
};

// The box as the fixture records it: title, "|", then the text.
const juce::String kConnectedBox = "Tone3000|Tone3000 is connected.\n\nUse Reset Login to reconnect with a different account.";
} // namespace

TEST_F (LoginPortsFlow, CallbackKeyIsStoredExchangedAndTheListenerCloses)
{
    makeLogin();
    const int port = startAndWaitForPort();
    ASSERT_NE (port, 0);
    EXPECT_EQ (rig.getStatusMessage(), "Tone3000: complete login in browser...");
    ASSERT_EQ (openedPages.size(), 1);
    EXPECT_EQ (openedPages[0], tone3000LoginPageAddress (kApiBase, port));

    // %20 and %2B decode to spaces and "+", so " key+1 " arrives. The stored "key+1" shows the
    // value was decoded and trimmed, and the answer is compared byte for byte, headers included.
    EXPECT_EQ (callback (port, "api_key=%20key%2B1%20"), expectedAnswer (kConnectedPage));
    ASSERT_TRUE (login->waitUntilFinished (kWaitMs));

    EXPECT_EQ (storedKey(), "key+1");
    ASSERT_EQ (exchangesMade().size(), 1u);
    EXPECT_EQ (exchangesMade()[0].key, "key+1");
    // The fixture's exchange names its tokens after the key, so these prove the exchange succeeded
    // for this key.
    EXPECT_EQ (sessionTokens(), juce::StringArray ({ "access-for-key+1", "refresh-for-key+1" }));
    EXPECT_EQ (rig.getStatusMessage(), "Tone3000 connected");
    // A port of 0 after the end means the login dropped its listener, and the probe confirms
    // nothing accepts connections there any more.
    EXPECT_EQ (login->callbackPort(), 0);
    EXPECT_FALSE (somethingListensOn (port));
}

TEST_F (LoginPortsFlow, ANewKeyEmptiesTheSessionBeforeTheExchange)
{
    // A session left from an earlier key (the stored key itself was reset away without it).
    storeCredentials ({}, "old-access", "old-refresh");
    makeLogin();
    const int port = startAndWaitForPort();
    ASSERT_NE (port, 0);
    callback (port, "api_key=new-key");
    ASSERT_TRUE (login->waitUntilFinished (kWaitMs));

    ASSERT_EQ (exchangesMade().size(), 1u);
    // The recorder read the session when the exchange began, so empty tokens show the old session
    // was cleared before the new key was exchanged.
    EXPECT_EQ (exchangesMade()[0].accessTokenBefore, "");
    EXPECT_EQ (exchangesMade()[0].refreshTokenBefore, "");
}

TEST_F (LoginPortsFlow, TheSameKeyKeepsTheSession)
{
    makeLogin();
    const int port = startAndWaitForPort();
    ASSERT_NE (port, 0);
    // The key arrived another way (pasted into the search prompt) while the browser was open.
    storeCredentials ("same-key", "live-access", "live-refresh");
    callback (port, "api_key=same-key");
    ASSERT_TRUE (login->waitUntilFinished (kWaitMs));
    ASSERT_EQ (exchangesMade().size(), 1u);
    // The callback brings the key already stored, so the live session reaches the exchange
    // untouched.
    EXPECT_EQ (exchangesMade()[0].accessTokenBefore, "live-access");
    EXPECT_EQ (exchangesMade()[0].refreshTokenBefore, "live-refresh");
}

TEST_F (LoginPortsFlow, FailedExchangeKeepsTheKeyAndSaysWhy)
{
    // Pairs the error the exchange reports with the status it should produce. An empty error gives
    // the bare "login failed" text with no colon.
    struct Case
    {
        const char* error;
        const char* status;
    };
    for (const auto& c : { Case { "HTTP 401: nope", "Tone3000 login failed: HTTP 401: nope" },
                           Case { "", "Tone3000 login failed" } })
    {
        SCOPED_TRACE (c.error);
        // Each round clears the credentials and makes a new login, so the first round leaves
        // nothing behind for the second.
        storeCredentials ({}, {}, {});
        exchangeSucceeds = false;
        exchangeError = c.error;
        makeLogin();
        const int port = startAndWaitForPort();
        ASSERT_NE (port, 0);
        callback (port, "api_key=kept");
        ASSERT_TRUE (login->waitUntilFinished (kWaitMs));
        EXPECT_EQ (storedKey(), "kept");
        // The key from the callback stays stored although the exchange failed, and the session
        // stays empty.
        EXPECT_EQ (sessionTokens(), juce::StringArray ({ "", "" }));
        EXPECT_EQ (rig.getStatusMessage(), c.status);
        EXPECT_FALSE (somethingListensOn (port));
    }
}

TEST_F (LoginPortsFlow, TimeOutEndsWithItsMessageAndClosesTheListener)
{
    // An overall limit of 400 ms, far below kWaitMs, so this login ends by timing out.
    makeLogin (400);
    const int port = startAndWaitForPort();
    ASSERT_NE (port, 0);
    // A request for another path gets the waiting page and does not end the login.
    EXPECT_EQ (request (port, "GET /favicon.ico HTTP/1.1\r\n\r\n"), expectedAnswer (kWaitingPage));
    ASSERT_TRUE (login->waitUntilFinished (kWaitMs));
    EXPECT_EQ (rig.getStatusMessage(), "Tone3000 login timed out or returned no API key");
    EXPECT_EQ (storedKey(), "");
    EXPECT_TRUE (exchangesMade().empty());
    EXPECT_FALSE (somethingListensOn (port));
}

TEST_F (LoginPortsFlow, ResetDuringTheWaitEndsSilentlyAndANewConnectStartsAfresh)
{
    makeLogin();
    const int port = startAndWaitForPort();
    ASSERT_NE (port, 0);
    // Tone3000Login::reset, called while the login waits for the browser.
    login->reset();
    ASSERT_TRUE (login->waitUntilFinished (kWaitMs));
    EXPECT_EQ (rig.getStatusMessage(), "Tone3000 login reset (browser session unchanged)");
    EXPECT_FALSE (somethingListensOn (port));
    EXPECT_EQ (storedKey(), "");

    // The same login object starts again and opens a second page on a new port; the second
    // callback alone decides the result.
    const int again = startAndWaitForPort();
    ASSERT_NE (again, 0);
    EXPECT_EQ (openedPages.size(), 2);
    callback (again, "api_key=second-try");
    ASSERT_TRUE (login->waitUntilFinished (kWaitMs));
    EXPECT_EQ (storedKey(), "second-try");
    EXPECT_EQ (rig.getStatusMessage(), "Tone3000 connected");
}

TEST_F (LoginPortsFlow, ResetDuringTheExchangeWins)
{
    makeLogin();
    // The reset runs inside the exchange, after it is recorded and before it writes tokens. The
    // test expects neither the key nor those tokens to remain.
    exchangeHook = [this] { login->reset(); };
    const int port = startAndWaitForPort();
    ASSERT_NE (port, 0);
    callback (port, "api_key=too-late");
    ASSERT_TRUE (login->waitUntilFinished (kWaitMs));
    EXPECT_EQ (storedKey(), "");
    EXPECT_EQ (sessionTokens(), juce::StringArray ({ "", "" }));
    EXPECT_EQ (rig.getStatusMessage(), "Tone3000 login reset (browser session unchanged)");
}

TEST_F (LoginPortsFlow, DestroyingTheLoginWhileItWaitsStopsAndJoinsIt)
{
    makeLogin();
    const int port = startAndWaitForPort();
    ASSERT_NE (port, 0);
    // The unique_ptr's reset, which destroys the login mid-wait: the listener must be gone on
    // return and the status keeps its waiting text.
    login.reset();
    EXPECT_FALSE (somethingListensOn (port));
    EXPECT_EQ (rig.getStatusMessage(), "Tone3000: complete login in browser...");
}

TEST_F (LoginPortsFlow, BrowserThatDoesNotOpenEndsTheLogin)
{
    // The recorder still notes the page but reports that the browser did not open.
    browserOpens = false;
    makeLogin();
    login->start();
    ASSERT_TRUE (login->waitUntilFinished (kWaitMs));
    EXPECT_EQ (rig.getStatusMessage(), "Tone3000 login failed: couldn't open browser");
    ASSERT_EQ (openedPages.size(), 1);
    // The page's first parameter is the callback address, so its port shows which port the login
    // had opened before giving up.
    const int port = juce::URL (juce::URL (openedPages[0]).getParameterValues()[0]).getPort();
    EXPECT_GE (port, Tone3000CallbackListener::kFirstPort);
    EXPECT_FALSE (somethingListensOn (port));
}

TEST_F (LoginPortsFlow, AllPortsBusyIsReported)
{
    // Whatever another program already holds is busy too.
    std::vector<std::unique_ptr<juce::StreamingSocket>> holders;
    // Every port of the callback range this test can take is held. Ports another program holds
    // fail createListener and are busy as well.
    for (int port = Tone3000CallbackListener::kFirstPort; port <= Tone3000CallbackListener::kLastPort; ++port)
    {
        auto holder = std::make_unique<juce::StreamingSocket>();
        if (holder->createListener (port, "127.0.0.1"))
            holders.push_back (std::move (holder));
    }
    makeLogin();
    login->start();
    ASSERT_TRUE (login->waitUntilFinished (kWaitMs));
    EXPECT_EQ (rig.getStatusMessage(), "Tone3000 login failed: couldn't open local callback port");
    // With no port to listen on, no login page is opened.
    EXPECT_TRUE (openedPages.isEmpty());
}

TEST_F (LoginPortsFlow, StartWhileALoginRunsOnlyShowsABox)
{
    makeLogin();
    ASSERT_NE (startAndWaitForPort(), 0);
    // A second start on a login that is still waiting.
    login->start();
    EXPECT_EQ (messagesShown(), juce::StringArray ({ "Tone3000|Tone3000 login is already in progress." }));
    EXPECT_EQ (openedPages.size(), 1);
    EXPECT_TRUE (login->isInProgress());
}

TEST_F (LoginCommands, StartWhileConnectedOnlyShowsABox)
{
    // A stored key together with a session counts as connected, so start only shows the box,
    // changes no status and opens nothing.
    storeCredentials ("stored", "a", "r");
    rig.setStatusMessage ("before");
    makeLogin();
    login->start();
    EXPECT_FALSE (login->isInProgress());
    EXPECT_EQ (messagesShown(), juce::StringArray ({ kConnectedBox }));
    EXPECT_EQ (rig.getStatusMessage(), "before");
    EXPECT_TRUE (openedPages.isEmpty());
}

TEST_F (LoginCommands, ResetForgetsKeyAndSessionAndSaysSo)
{
    storeCredentials ("stored", "a", "r");
    makeLogin();
    // Tone3000Login::reset with no login running: it clears the key and session and calls
    // discardCachedResults once.
    login->reset();
    EXPECT_EQ (storedKey(), "");
    EXPECT_EQ (sessionTokens(), juce::StringArray ({ "", "" }));
    EXPECT_EQ (rig.getStatusMessage(), "Tone3000 login reset (browser session unchanged)");
    EXPECT_EQ (discardedResults.load(), 1);
    ASSERT_EQ (messagesShown().size(), 1);
    const auto box = messagesShown()[0];
    EXPECT_TRUE (box.startsWith ("Tone3000|"));
    EXPECT_TRUE (box.contains ("\n\n"));
    // The box names the API host, taken from kApiBase.
    EXPECT_TRUE (box.contains ("login.example")) << box;
}

TEST_F (LoginPortsFlow, ACallbackForAnotherHostOrFromAnotherSiteBringsNoKey)
{
    makeLogin();
    const int port = startAndWaitForPort();
    ASSERT_NE (port, 0);
    const auto portText = std::to_string (port);
    // A rebound host name, and a page of another site posting a form to our port.
    EXPECT_EQ (request (port, "GET /tone3000-auth?api_key=rebound HTTP/1.1\r\nHost: evil.test:" + portText + "\r\n\r\n"),
               expectedAnswer (kNoKeyPage));
    // Host is right this time but the Origin header names another site; this also gets the no-key
    // page.
    EXPECT_EQ (request (port, "GET /tone3000-auth?api_key=forged HTTP/1.1\r\nHost: 127.0.0.1:" + portText
                                  + "\r\nOrigin: https://evil.test\r\n\r\n"),
               expectedAnswer (kNoKeyPage));
    // Neither request ended the login or stored a key, so a proper callback afterwards still
    // connects.
    EXPECT_TRUE (login->isInProgress());
    EXPECT_EQ (storedKey(), "");

    EXPECT_EQ (callback (port, "api_key=real"), expectedAnswer (kConnectedPage));
    ASSERT_TRUE (login->waitUntilFinished (kWaitMs));
    EXPECT_EQ (storedKey(), "real");
}
