/*
 * Runs the browser login. start, called on the message thread, refuses when a key is stored or a
 * login runs, then launches run on its own thread. run opens a loopback listener, opens the login
 * page with a redirect to that port and answers callback requests until one brings a key, the time
 * runs out or a cancel arrives. finishWithKey stores the key under the state lock and trades it
 * for a session. reset, cancelAndJoin and the destructor raise cancelRequested; finishWithKey
 * checks that flag both under the lock and after the exchange, so a reset always wins.
 */
#include "online/Tone3000Login.h"

#include <juce_gui_basics/juce_gui_basics.h>

#include "online/Tone3000LoginAddress.h"

namespace rigforge
{
namespace
{
constexpr const char* kTitle = "Tone3000";
constexpr int kFinishPollMs = 5;

// Only empty slots are filled, so passing an empty function restores the desktop default. Every
// setter calls this again after replacing a slot.
void fillDesktopDefaults (Tone3000LoginServices& services)
{
    if (! services.openBrowser)
        services.openBrowser = [] (const juce::URL& page) { return page.launchInDefaultBrowser(); };
    if (! services.showMessage)
        services.showMessage = [] (const juce::String& title, const juce::String& text)
        { juce::AlertWindow::showMessageBoxAsync (juce::MessageBoxIconType::InfoIcon, title, text); };
}
} // namespace

Tone3000Login::Tone3000Login (RigState& rigState, Tone3000LoginServices loginServices)
    : rig (rigState), services (std::move (loginServices))
{
    fillDesktopDefaults (services);
}

void Tone3000Login::setDesktopServices (std::function<void (const juce::String&, const juce::String&)> showMessage,
                                        std::function<void()> discardCachedResults)
{
    services.showMessage = std::move (showMessage);
    services.discardCachedResults = std::move (discardCachedResults);
    fillDesktopDefaults (services);
}

void Tone3000Login::setBrowser (std::function<bool (const juce::URL& page)> openBrowser)
{
    // run reads openBrowser on the login thread, so it is only replaced when no login runs.
    jassert (! isInProgress());
    services.openBrowser = std::move (openBrowser);
    fillDesktopDefaults (services);
}

Tone3000Login::~Tone3000Login()
{
    cancelAndJoin();
}

void Tone3000Login::cancelAndJoin()
{
    // Raised before the join so that waitForKey and the request read stop early instead of running
    // to the overall timeout.
    cancelRequested = true;
    if (loginThread.joinable())
        loginThread.join();
}

void Tone3000Login::start()
{
    bool connected = false;
    {
        const StateLock::ScopedLockType lock (rig.stateLock);
        connected = rig.settings.tone3000ApiToken.isNotEmpty();
    }
    if (connected)
    {
        services.showMessage (kTitle, "Tone3000 is connected.\n\nUse Reset Login to reconnect with a different account.");
        return;
    }
    // exchange returns the old value, so only one caller can move the flag from false to true. A
    // connected account returns earlier and leaves the flag untouched.
    if (inProgress.exchange (true))
    {
        services.showMessage (kTitle, "Tone3000 login is already in progress.");
        return;
    }
    // The previous run has cleared inProgress but its thread still needs a join: assigning to a
    // joinable std::thread terminates the program.
    if (loginThread.joinable())
        loginThread.join();
    // A reset may have left the flag raised; it is cleared only once no thread can read it.
    cancelRequested = false;
    rig.setStatusMessage ("Tone3000: opening browser login...");
    loginThread = std::thread ([this] { run(); });
}

void Tone3000Login::reset()
{
    // Raised first, so a finishWithKey that has not yet taken the lock returns without storing the
    // key.
    cancelRequested = true;
    juce::String forgottenKey; // freed after the lock, with the session
    OnlineSession forgotten;
    {
        const StateLock::ScopedLockType lock (rig.stateLock);
        rig.replaceOnlineKeyLocked (forgottenKey, forgotten);
    }
    rig.setStatusMessage ("Tone3000 login reset (browser session unchanged)");
    // discardCachedResults is optional. showMessage always holds a function after
    // fillDesktopDefaults.
    if (services.discardCachedResults)
        services.discardCachedResults();
    services.showMessage (kTitle, resetMessageText());
}

bool Tone3000Login::waitUntilFinished (int timeoutMs) const
{
    const auto started = juce::Time::getMillisecondCounter();
    while (inProgress.load())
    {
        // The unsigned difference survives wraparound: a start at 4294967000 and a reading of 200
        // give 496 ms.
        if ((int) (juce::Time::getMillisecondCounter() - started) >= timeoutMs)
            return false;
        juce::Thread::sleep (kFinishPollMs);
    }
    return true;
}

juce::String Tone3000Login::resetMessageText() const
{
    const auto base = services.apiBaseAddress ? services.apiBaseAddress() : juce::String();
    auto domain = juce::URL (base).getDomain();
    // An unset or unparsable API base gives no domain, so generic words stand in.
    if (domain.isEmpty())
        domain = "the Tone3000 web site";
    return "Rigforge's Tone3000 login has been reset.\n\n"
           "To use a different Tone3000 account, sign out of "
           + domain + " in your browser before you connect again.";
}

void Tone3000Login::run()
{
    // Every way out of here ends the login.
    struct EndsLogin
    {
        // Clears inProgress on every return, the early failures included, so start can begin a new
        // login.
        std::atomic<bool>& flag;
        ~EndsLogin() { flag = false; }
    } endsLogin { inProgress };

    Tone3000CallbackListener listener;
    if (! listener.open())
    {
        rig.setStatusMessage ("Tone3000 login failed: couldn't open local callback port");
        return;
    }

    const auto base = services.apiBaseAddress ? services.apiBaseAddress() : juce::String();
    if (! services.openBrowser (juce::URL (tone3000LoginPageAddress (base, listener.port()))))
    {
        rig.setStatusMessage ("Tone3000 login failed: couldn't open browser");
        return;
    }

    rig.setStatusMessage ("Tone3000: complete login in browser...");
    // Published only after the browser opened. answerOneRequest checks each request's address
    // against this port.
    listeningPort = listener.port();
    const auto key = waitForKey (listener);
    // The port is released on every path before the outcome is judged.
    listener.close();
    listeningPort = 0;

    // A cancelled login sets no status; reset has already reported.
    if (cancelRequested.load())
        return;
    if (key.isEmpty())
    {
        rig.setStatusMessage ("Tone3000 login timed out or returned no API key");
        return;
    }
    finishWithKey (key);
}

juce::String Tone3000Login::waitForKey (Tone3000CallbackListener& listener)
{
    const auto started = juce::Time::getMillisecondCounter();
    while ((int) (juce::Time::getMillisecondCounter() - started) < timings.overallTimeoutMs)
    {
        if (cancelRequested.load())
            return {};
        auto client = listener.acceptWithin (timings.connectionPollMs);
        // A connection that brings no key, such as a stray browser request, does not end the wait.
        if (client == nullptr)
            continue;
        const auto key = answerOneRequest (*client);
        if (key.isNotEmpty())
            return key;
    }
    return {};
}

juce::String Tone3000Login::answerOneRequest (juce::StreamingSocket& client)
{
    // Handing over cancelRequested lets a reset interrupt a read that is still in progress.
    const auto request = readTone3000CallbackRequest (client, timings.request, &cancelRequested);
    // Only a request addressed to our own port, and from no other site's page, may bring a key.
    const auto key = isOwnTone3000CallbackRequest (request.text, listeningPort.load())
                         ? extractTone3000ApiKey (request.text)
                         : juce::String();
    // The browser is shown a success or failure page only while it still listens.
    if (! request.clientGone)
        sendTone3000CallbackPage (client, tone3000CallbackPage (key.isNotEmpty(), tone3000RequestTarget (request.text)));
    client.close();
    return key;
}

void Tone3000Login::finishWithKey (const juce::String& key)
{
    const auto trimmed = key.trim();
    auto storedKey = trimmed; // swapped in; the replaced key and session are freed after the lock
    OnlineSession forgotten;
    {
        const StateLock::ScopedLockType lock (rig.stateLock);
        // Checked under the lock: a reset that already forgot the credentials is not undone.
        if (cancelRequested.load())
            return;
        // When the same key is already stored, nothing is replaced and the current session stays.
        if (trimmed != rig.settings.tone3000ApiToken)
            rig.replaceOnlineKeyLocked (storedKey, forgotten);
    }

    juce::String error;
    // Without an exchange function the login reports failure with no error text.
    const bool exchanged = services.exchangeApiKey && services.exchangeApiKey (trimmed, error);

    // A reset (or shutdown) while the exchange ran wins: it already forgot the key, and the
    // session the exchange may have stored must not outlive it.
    if (cancelRequested.load())
    {
        // Declared before the lock, so the exchanged session is destroyed after the lock is
        // released.
        OnlineSession exchangedSession;
        const StateLock::ScopedLockType lock (rig.stateLock);
        std::swap (rig.onlineSession, exchangedSession);
        // Counts this change of credentials, as any replacement of the key and session does.
        ++rig.onlineKeyGeneration;
        return;
    }
    if (exchanged)
        rig.setStatusMessage ("Tone3000 connected");
    else
        rig.setStatusMessage (error.isNotEmpty() ? "Tone3000 login failed: " + error : juce::String ("Tone3000 login failed"));
}
} // namespace rigforge
