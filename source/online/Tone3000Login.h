#pragma once

// The browser login: opens the service's login page in the system browser, waits on a loopback
// port for the browser to come back with the user's API key, stores the key and trades it for a
// session. Runs on its own thread; start and reset are called on the message thread.

#include <atomic>
#include <functional>
#include <thread>

#include <juce_core/juce_core.h>

#include "content/RigState.h"
#include "online/Tone3000CallbackListener.h"
#include "online/Tone3000CallbackRequest.h"

namespace rigforge
{
/** What the login needs from outside: the service's address, the key exchange, and the parts
    that touch the desktop (browser, message boxes, the header bar's cached results). */
struct Tone3000LoginServices
{
    /** The API base address the login page hangs off. */
    std::function<juce::String()> apiBaseAddress;
    /** Trades a key for a session and stores it; false with an error text on failure. */
    std::function<bool (const juce::String& key, juce::String& error)> exchangeApiKey;
    /** Opens the page in the system browser (URL::launchInDefaultBrowser unless replaced). */
    std::function<bool (const juce::URL& page)> openBrowser;
    /** Shows an information box (AlertWindow::showMessageBoxAsync unless replaced). */
    std::function<void (const juce::String& title, const juce::String& text)> showMessage;
    /** Forgets search results cached for the signed-in account; may be empty. */
    std::function<void()> discardCachedResults;
};

struct Tone3000LoginTimings
{
    static constexpr int kDefaultOverallTimeoutMs = 180000;
    static constexpr int kDefaultConnectionPollMs = 300;

    int overallTimeoutMs = kDefaultOverallTimeoutMs;
    int connectionPollMs = kDefaultConnectionPollMs;
    Tone3000RequestLimits request;
};

class Tone3000Login
{
public:
    Tone3000Login (RigState& rigState, Tone3000LoginServices services);
    /** Cancels a running login and joins its thread. */
    ~Tone3000Login();

    /** "Connect to Network": starts the login thread unless a key is stored or a login runs. */
    void start();
    /** "Reset Login": stops a running login and forgets the key and the session. */
    void reset();

    bool isInProgress() const noexcept { return inProgress.load(); }
    /** Waits until no login runs (the command-line tool and tests); false when `timeoutMs` passed. */
    bool waitUntilFinished (int timeoutMs) const;
    /** The callback port while the login waits for the browser; 0 otherwise. */
    int callbackPort() const noexcept { return listeningPort.load(); }

    /** Asks a running login to stop and joins its thread (the processor's shutdown). */
    void cancelAndJoin();

    void setTimings (Tone3000LoginTimings newTimings) { timings = newTimings; }

    /** The window's part, set when the window opens and cleared when it closes (message thread,
        like start and reset): how boxes show (empty: JUCE's alert window) and how the window's
        cached search results are forgotten on reset (may be empty). */
    void setDesktopServices (std::function<void (const juce::String&, const juce::String&)> showMessage,
                             std::function<void()> discardCachedResults);

    /** How the login page is opened (empty: the system browser), before a login starts: the
        command-line tool also prints the page's address, for a machine without a browser. */
    void setBrowser (std::function<bool (const juce::URL& page)> openBrowser);

private:
    void run();
    juce::String waitForKey (Tone3000CallbackListener& listener);
    juce::String answerOneRequest (juce::StreamingSocket& client);
    void finishWithKey (const juce::String& key);
    juce::String resetMessageText() const;

    RigState& rig;
    Tone3000LoginServices services;
    Tone3000LoginTimings timings;
    std::thread loginThread;
    std::atomic<bool> inProgress { false };
    std::atomic<bool> cancelRequested { false };
    std::atomic<int> listeningPort { 0 };

    JUCE_DECLARE_NON_COPYABLE (Tone3000Login)
};
} // namespace rigforge
