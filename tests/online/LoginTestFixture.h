/*
 * Tests build a Tone3000Login with makeLogin, whose service closures capture the fixture and write
 * into its recorders and its RigState. startAndWaitForPort then starts it and polls until it
 * listens, and request or callback talk raw HTTP to that port. The tests then check the outcome
 * through storedKey, sessionTokens, exchangesMade and messagesShown. The recorders are guarded by
 * the fixture's mutex and the rig's fields by rig.stateLock, matching the locks the closures take.
 * TearDown destroys the login before any of the members its closures use.
 */
#pragma once

// A login with its desktop and its key exchange replaced by recorders: the "browser" notes the
// page it was asked to open, the exchange notes the key and the session it found, and message
// boxes are collected instead of shown. Tests that use it listen on the fixed callback ports.

#include <mutex>
#include <vector>

#include <gtest/gtest.h>

#include "online/RawHttpClient.h"
#include "online/Tone3000Login.h"
#include "online/Tone3000LoginAddress.h"

namespace rigforge::test
{
class LoginFixture : public testing::Test
{
public:
    static constexpr int kWaitMs = 20000;

protected:
    static constexpr const char* kApiBase = "https://login.example/api/v1";

    // What one exchange call saw: the key it was given and the session tokens already stored at
    // that moment.
    struct Exchange
    {
        juce::String key;
        juce::String accessTokenBefore, refreshTokenBefore;
    };

    // mutex and the recorders are declared after login, so they would be destroyed before it;
    // resetting login here ends it while they still exist.
    void TearDown() override { login.reset(); }

    Tone3000LoginServices services()
    {
        Tone3000LoginServices s;
        s.apiBaseAddress = [] { return juce::String (kApiBase); };
        s.openBrowser = [this] (const juce::URL& page)
        {
            const std::scoped_lock lock (mutex);
            openedPages.add (page.toString (true));
            return browserOpens;
        };
        // Snapshots the session under stateLock before anything else, so a test can tell whether
        // the login cleared it before exchanging. The hook runs next; on success it writes tokens
        // derived from the key, e.g. key "k" gives "access-for-k" and "refresh-for-k".
        s.exchangeApiKey = [this] (const juce::String& key, juce::String& error)
        {
            Exchange exchange;
            exchange.key = key;
            {
                const StateLock::ScopedLockType lock (rig.stateLock);
                exchange.accessTokenBefore = rig.onlineSession.tone3000AccessToken;
                exchange.refreshTokenBefore = rig.onlineSession.tone3000RefreshToken;
            }
            {
                const std::scoped_lock lock (mutex);
                exchanges.push_back (exchange);
            }
            if (exchangeHook)
                exchangeHook();
            // The error is handed back on success as well as on failure; the login's status
            // depends on it only when false is returned.
            error = exchangeError;
            if (! exchangeSucceeds)
                return false;
            const StateLock::ScopedLockType lock (rig.stateLock);
            rig.onlineSession.tone3000AccessToken = "access-for-" + key;
            rig.onlineSession.tone3000RefreshToken = "refresh-for-" + key;
            return true;
        };
        s.showMessage = [this] (const juce::String& title, const juce::String& text)
        {
            const std::scoped_lock lock (mutex);
            // Title and text are joined with "|", so a box reads "Tone3000|..." in messagesShown.
            messages.add (title + "|" + text);
        };
        s.discardCachedResults = [this] { ++discardedResults; };
        return s;
    }

    /** A login with short request limits, so that idle or slow clients cost the tests little. */
    Tone3000Login& makeLogin (int overallTimeoutMs = kWaitMs)
    {
        // Each call replaces the previous login, destroying it, so a test can run several logins
        // in a row.
        login = std::make_unique<Tone3000Login> (rig, services());
        Tone3000LoginTimings timings;
        timings.overallTimeoutMs = overallTimeoutMs;
        timings.connectionPollMs = 50;
        timings.request.rounds = 4;
        timings.request.roundMs = 50;
        login->setTimings (timings);
        return *login;
    }

    /** Starts the login and waits until it listens; the port, or 0. */
    int startAndWaitForPort()
    {
        login->start();
        // Polls every 5 ms for up to kWaitMs. It returns 0 early when the login has already ended
        // without listening, so a failed start does not wait out the whole limit.
        for (int waited = 0; waited < kWaitMs; waited += 5)
        {
            if (login->callbackPort() != 0)
                return login->callbackPort();
            if (! login->isInProgress())
                return 0;
            juce::Thread::sleep (5);
        }
        return 0;
    }

    /** Sends one request and returns the whole answer. */
    static std::string request (int port, const std::string& bytes)
    {
        RawHttpClient client;
        // This text never equals an expected answer, so a refused connection fails the comparison
        // instead of matching an empty one.
        if (! client.connect (port))
            return "<no connection>";
        client.send (bytes);
        return client.receiveAll (kWaitMs);
    }

    static std::string callback (int port, const std::string& query)
    {
        return request (port, "GET /tone3000-auth?" + query + " HTTP/1.1\r\nHost: 127.0.0.1:" + std::to_string (port) + "\r\n\r\n");
    }

    juce::String storedKey()
    {
        const StateLock::ScopedLockType lock (rig.stateLock);
        return rig.settings.tone3000ApiToken;
    }

    void storeCredentials (const juce::String& key, const juce::String& access, const juce::String& refresh)
    {
        const StateLock::ScopedLockType lock (rig.stateLock);
        rig.settings.tone3000ApiToken = key;
        rig.onlineSession.tone3000AccessToken = access;
        rig.onlineSession.tone3000RefreshToken = refresh;
    }

    juce::StringArray sessionTokens()
    {
        const StateLock::ScopedLockType lock (rig.stateLock);
        return { rig.onlineSession.tone3000AccessToken, rig.onlineSession.tone3000RefreshToken };
    }

    std::vector<Exchange> exchangesMade()
    {
        const std::scoped_lock lock (mutex);
        return exchanges;
    }

    juce::StringArray messagesShown()
    {
        const std::scoped_lock lock (mutex);
        return messages;
    }

    RigState rig;
    std::unique_ptr<Tone3000Login> login;
    std::mutex mutex;
    juce::StringArray openedPages, messages;
    std::vector<Exchange> exchanges;
    bool browserOpens = true;
    bool exchangeSucceeds = true;
    juce::String exchangeError;
    std::function<void()> exchangeHook;
    // Atomic because the counter is read with load() while the closure that increments it belongs
    // to the login.
    std::atomic<int> discardedResults { 0 };
};
} // namespace rigforge::test
