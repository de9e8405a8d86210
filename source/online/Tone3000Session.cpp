// The client's session: exchanging the stored key, renewing the session, choosing the bearer
// token, and the authorised GET with one renewal and one retry on 401.

#include "online/Tone3000Client.h"

#include "online/Tone3000AuthAnswer.h"
#include "platform/UntrustedText.h"

namespace rigforge
{
namespace
{
// Reported when the key generation moved on while a session was being fetched, or when a different
// key is already stored.
const char* const kKeyReplaced = "Tone3000 login was reset or replaced while the session was fetched";
const char* const kUnsafeKey = "Token/API key holds control characters";

// Builds a JSON object body from name and text pairs; the returned var holds the new object.
juce::var objectWith (std::initializer_list<std::pair<const char*, juce::String>> properties)
{
    auto* object = new juce::DynamicObject();
    for (const auto& [name, value] : properties)
        object->setProperty (name, value);
    return juce::var (object);
}
} // namespace

bool Tone3000Client::storeSession (const juce::String& accessToken, const juce::String& refreshToken,
                                   std::uint64_t keyGeneration)
{
    // Declared before the lock, so the old session swapped into it is destroyed after the lock is
    // released.
    OnlineSession session { accessToken, refreshToken }; // swapped in; the old one is freed after the lock
    const StateLock::ScopedLockType lock (state.stateLock);
    // The generation was read before the network call. Any key reset or replacement since then
    // means this session is dropped unstored.
    if (state.onlineKeyGeneration != keyGeneration)
        return false;
    std::swap (state.onlineSession, session);
    return true;
}

bool Tone3000Client::parseTone3000AuthResponse (const juce::String& text, juce::String& accessToken,
                                                juce::String& refreshToken, juce::String& error)
{
    return parseTone3000AuthAnswer (text, accessToken, refreshToken, error);
}

bool Tone3000Client::exchangeTone3000ApiKey (const juce::String& apiKey, juce::String& error)
{
    // The session belongs to the key as it stands now; a reset or a new key while the answer is
    // on its way makes it belong to nobody. Another key stored already owns the session slot.
    std::uint64_t generation = 0;
    bool keyIsOurs = false;
    {
        const StateLock::ScopedLockType lock (state.stateLock);
        generation = state.onlineKeyGeneration;
        const auto stored = state.settings.tone3000ApiToken.trim();
        // An empty stored key counts as ours, so a key can be exchanged before it has been saved.
        keyIsOurs = stored.isEmpty() || stored == apiKey.trim();
    }
    // An empty apiKey is let through here so that exchangeKeyFor reports it as empty.
    if (! keyIsOurs && apiKey.trim().isNotEmpty())
    {
        error = kKeyReplaced;
        return false;
    }
    return exchangeKeyFor (apiKey, generation, error);
}

bool Tone3000Client::exchangeKeyFor (const juce::String& apiKey, std::uint64_t keyGeneration, juce::String& error)
{
    error = {};
    const auto key = apiKey.trim();
    if (key.isEmpty())
    {
        error = "Token/API key is empty";
        return false;
    }
    // A key with control characters is refused before any request is made.
    if (! isHeaderSafeText (key))
    {
        error = kUnsafeKey;
        return false;
    }
    juce::String answer;
    int status = 0;
    // On a failed post, the error is whatever postTone3000Json set.
    if (! postTone3000Json ("/auth/session", objectWith ({ { "api_key", key } }), answer, status, error))
        return false;

    juce::String access, refresh;
    if (! parseTone3000AuthResponse (answer, access, refresh, error))
        return false;
    if (! storeSession (access, refresh, keyGeneration))
    {
        error = kKeyReplaced;
        return false;
    }
    return true;
}

bool Tone3000Client::refreshTone3000Session (juce::String& error)
{
    error = {};
    juce::String access, refresh;
    std::uint64_t generation = 0;
    {
        const StateLock::ScopedLockType lock (state.stateLock);
        // Both tokens are read in one locked step, so the pair sent to the refresh endpoint
        // belongs to the same session and generation.
        access = state.onlineSession.tone3000AccessToken.trim();
        refresh = state.onlineSession.tone3000RefreshToken.trim();
        generation = state.onlineKeyGeneration;
    }
    // With no refresh token, no request is made, and renewAfterUnauthorised falls back to
    // exchanging the stored key.
    if (refresh.isEmpty())
    {
        error = "No refresh token available";
        return false;
    }
    juce::String answer;
    int status = 0;
    const auto body = objectWith ({ { "access_token", access }, { "refresh_token", refresh } });
    if (! postTone3000Json ("/auth/session/refresh", body, answer, status, error))
        return false;

    juce::String newAccess, newRefresh;
    if (! parseTone3000AuthResponse (answer, newAccess, newRefresh, error))
        return false;
    if (! storeSession (newAccess, newRefresh, generation))
    {
        error = kKeyReplaced;
        return false;
    }
    return true;
}

bool Tone3000Client::getTone3000BearerToken (juce::String& token, juce::String& error)
{
    token = {};
    error = {};
    juce::String storedKey, access;
    std::uint64_t generation = 0;
    {
        const StateLock::ScopedLockType lock (state.stateLock);
        storedKey = state.settings.tone3000ApiToken.trim();
        access = state.onlineSession.tone3000AccessToken.trim();
        generation = state.onlineKeyGeneration;
    }
    // A cached access token is used directly, with no request.
    if (access.isNotEmpty())
    {
        token = access;
        return true;
    }
    if (storedKey.isEmpty())
    {
        error = "Token/API key is empty";
        return false;
    }
    if (! isHeaderSafeText (storedKey))
    {
        error = kUnsafeKey;
        return false;
    }

    // The stored value may itself be an access token: when the exchange does not give a session,
    // it is sent as the bearer token unchanged, and the exchange's error is dropped.
    juce::String exchangeError;
    const bool exchanged = exchangeKeyFor (storedKey, generation, exchangeError);
    {
        const StateLock::ScopedLockType lock (state.stateLock);
        // A key that was reset or replaced meanwhile is never sent.
        if (state.onlineKeyGeneration != generation)
        {
            error = kKeyReplaced;
            return false;
        }
        if (exchanged)
            access = state.onlineSession.tone3000AccessToken.trim();
    }
    // When the exchange gave no access token, the stored key itself is sent.
    token = access.isNotEmpty() ? access : storedKey;
    return true;
}

bool Tone3000Client::renewAfterUnauthorised (juce::String& token, juce::String& error)
{
    token = {};
    // Renewal tries the refresh token first and the full key exchange only when refresh fails. The
    // refresh error is then overwritten by the exchange's.
    if (! refreshTone3000Session (error))
    {
        juce::String storedKey;
        std::uint64_t generation = 0;
        {
            const StateLock::ScopedLockType lock (state.stateLock);
            // Read untrimmed; exchangeKeyFor trims it.
            storedKey = state.settings.tone3000ApiToken;
            generation = state.onlineKeyGeneration;
        }
        if (! exchangeKeyFor (storedKey, generation, error))
            return false;
    }
    // The bearer token is chosen again, which picks up the access token just stored.
    return getTone3000BearerToken (token, error);
}

bool Tone3000Client::getTone3000Authorised (const juce::String& apiPath, const juce::StringPairArray& query,
                                            juce::String& responseText, int& statusCode, juce::String& error)
{
    responseText = {};
    statusCode = 0;
    error = {};
    juce::String token;
    if (! getTone3000BearerToken (token, error))
        return false;
    if (! getTone3000Json (apiPath, query, token, responseText, statusCode, error))
        return false;

    // Only one renewal and retry happen. A second 401 falls through to the status check below and
    // becomes a formatted HTTP error.
    if (statusCode == 401)
    {
        juce::String renewalError;
        if (! renewAfterUnauthorised (token, renewalError))
        {
            // A generic 401 text is used when renewal gave no message of its own.
            error = renewalError.isNotEmpty() ? renewalError : juce::String ("HTTP 401: Unauthorized");
            statusCode = 401;
            return false;
        }
        juce::String retryText;
        int retryStatus = 0;
        if (! getTone3000Json (apiPath, query, token, retryText, retryStatus, error))
        {
            // A transport failure on the retry clears the first answer, so the caller never sees
            // the earlier 401 body.
            responseText = {};
            statusCode = retryStatus;
            return false;
        }
        responseText = retryText;
        statusCode = retryStatus;
    }

    // Any status below 400 counts as success.
    if (statusCode < 400)
        return true;
    error = formatTone3000HttpError (statusCode, responseText);
    return false;
}
} // namespace rigforge
