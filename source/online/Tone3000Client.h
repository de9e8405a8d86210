#pragma once

// The layer through which the online library talks to the Tone3000 service: three blocking HTTP
// operations (JSON POST, authorised JSON GET, authorised download), the session that the stored
// key is exchanged for, its renewal, and an authorised GET that renews the session and retries
// once when the service answers 401. Worker threads only: every call blocks for at most its
// deadline, and cancelTransfers ends them all at once.

#include <cstdint>
#include <memory>

#include <juce_core/juce_core.h>

#include "content/RigState.h"
#include "online/Tone3000Transfer.h"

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
    /** Whole-request deadlines and answer caps. */
    static constexpr int kApiDeadlineMs = 60000;
    static constexpr int kDownloadDeadlineMs = 600000;
    static constexpr juce::int64 kMaxApiAnswerBytes = juce::int64 (16) << 20;
    static constexpr juce::int64 kMaxModelBytes = juce::int64 (256) << 20;
    /** How much of an error answer's body is kept for its message. */
    static constexpr juce::int64 kMaxErrorBodyBytes = 4096;

    explicit Tone3000Client (RigState& state);

    /** The site address the service is reached at (the build's default unless set; the API lives
        under it at "/api/v1"). For tests and tools; the application keeps the default. */
    void setSiteAddress (const juce::String& siteAddress);
    juce::String siteAddress() const;
    juce::String apiBaseAddress() const;
    /** Connection time-outs of API calls and downloads (tests shorten them); also how long an
        answer may stall. */
    void setConnectionTimeouts (int apiMs, int downloadMs);
    /** Whole-request deadlines and answer caps of API calls and downloads (tests shrink them). */
    void setDeadlines (int apiMs, int downloadMs);
    void setAnswerCaps (juce::int64 apiBytes, juce::int64 modelBytes);

    /** Ends every running request at once and fails every later one (the processor's shutdown,
        before it joins the workers). */
    void cancelTransfers() { cancel.cancel(); }
    bool transfersCancelled() const noexcept { return cancel.isCancelled(); }

    // HTTP: every operation clears its out arguments first.
    bool postTone3000Json (const juce::String& apiPath, const juce::var& body, juce::String& responseText,
                           int& statusCode, juce::String& error) const;
    bool getTone3000Json (const juce::String& apiPath, const juce::StringPairArray& query, const juce::String& bearerToken,
                          juce::String& responseText, int& statusCode, juce::String& error) const;
    /** The whole download in memory (for tools and tests; the downloader streams to a file). */
    bool openTone3000DownloadStream (const juce::String& address, const juce::String& bearerToken,
                                     std::unique_ptr<juce::InputStream>& stream, int& statusCode) const;
    /** Fetches a model: the bearer token goes only to the site's own origin. The body of an answer
        below 400 goes to `sink`; an error answer's first bytes come back in `errorBody`. */
    Tone3000TransferResult downloadTone3000Model (const juce::String& address, const juce::String& bearerToken,
                                                  const Tone3000BodySink& sink, juce::String& errorBody) const;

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
    /** Stores the pair unless the key it was exchanged for has been replaced or forgotten since
        `keyGeneration` was read: a late answer never revives a session after Reset Login. */
    bool storeSession (const juce::String& accessToken, const juce::String& refreshToken, std::uint64_t keyGeneration);
    /** The exchange, its session stored only while the key's generation is still `keyGeneration`. */
    bool exchangeKeyFor (const juce::String& apiKey, std::uint64_t keyGeneration, juce::String& error);
    Tone3000TransferLimits apiLimits() const;
    Tone3000TransferLimits downloadLimits() const;
    /** The request's bearer token is refused with this error unless the site may carry it. */
    juce::String credentialRefusal (const juce::String& address) const;

    RigState& state;
    juce::String site; // guarded by the state lock
    std::atomic<int> apiTimeoutMs { kApiTimeoutMs };
    std::atomic<int> downloadTimeoutMs { kDownloadTimeoutMs };
    std::atomic<int> apiDeadlineMs { kApiDeadlineMs };
    std::atomic<int> downloadDeadlineMs { kDownloadDeadlineMs };
    std::atomic<juce::int64> maxApiAnswerBytes { kMaxApiAnswerBytes };
    std::atomic<juce::int64> maxModelBytes { kMaxModelBytes };
    mutable Tone3000Cancel cancel;
};
} // namespace rigforge
