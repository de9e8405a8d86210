#pragma once

// The layer through which the online library talks to the Tone3000 service: three blocking HTTP
// operations (JSON POST, authorised JSON GET, authorised download stream), the session that the
// stored key is exchanged for, its renewal, and an authorised GET that renews the session and
// retries once when the service answers 401. Worker threads only: every call may block for the
// connection time-out plus the transfer.

#include <memory>

#include <juce_core/juce_core.h>

#include "content/RigState.h"

namespace rigforge
{
/** "HTTP " + code, then ": " + the trimmed answer cut to 140 characters (+ "...") when it is not empty. */
juce::String formatTone3000HttpError (int statusCode, const juce::String& responseText);

class Tone3000Client
{
public:
    static constexpr int kApiTimeoutMs = 15000;
    static constexpr int kDownloadTimeoutMs = 30000;
    static constexpr int kMaxRedirects = 4;

    explicit Tone3000Client (RigState& state);

    /** The site address the service is reached at (the build's default unless set; the API lives
        under it at "/api/v1"). For tests and tools; the application keeps the default. */
    void setSiteAddress (const juce::String& siteAddress);
    juce::String siteAddress() const;
    juce::String apiBaseAddress() const;
    /** Connection time-outs of API calls and downloads (tests shorten them). */
    void setConnectionTimeouts (int apiMs, int downloadMs);

    // HTTP: every operation clears its out arguments first.
    bool postTone3000Json (const juce::String& apiPath, const juce::var& body, juce::String& responseText,
                           int& statusCode, juce::String& error) const;
    bool getTone3000Json (const juce::String& apiPath, const juce::StringPairArray& query, const juce::String& bearerToken,
                          juce::String& responseText, int& statusCode, juce::String& error) const;
    bool openTone3000DownloadStream (const juce::String& address, const juce::String& bearerToken,
                                     std::unique_ptr<juce::InputStream>& stream, int& statusCode) const;

    // The session
    bool exchangeTone3000ApiKey (const juce::String& apiKey, juce::String& error);
    static bool parseTone3000AuthResponse (const juce::String& text, juce::String& accessToken,
                                           juce::String& refreshToken, juce::String& error);
    bool getTone3000BearerToken (juce::String& token, juce::String& error);
    bool refreshTone3000Session (juce::String& error);
    /** The cure for a 401: renew the session, else exchange the stored key again, then choose a
        bearer token. The error is the last call's (empty when it had none). */
    bool renewAfterUnauthorised (juce::String& token, juce::String& error);
    bool getTone3000Authorised (const juce::String& apiPath, const juce::StringPairArray& query,
                                juce::String& responseText, int& statusCode, juce::String& error);

    RigState& rigState() noexcept { return state; }

private:
    void storeSession (const juce::String& accessToken, const juce::String& refreshToken);

    RigState& state;
    juce::String site; // guarded by the state lock
    std::atomic<int> apiTimeoutMs { kApiTimeoutMs };
    std::atomic<int> downloadTimeoutMs { kDownloadTimeoutMs };
};
} // namespace rigforge
