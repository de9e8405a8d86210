/*
 * Reads the service's JSON answer to a key exchange or session renewal and returns its access and
 * refresh tokens. On any failure it returns false with a message in error, leaving both tokens
 * empty.
 */
#include "online/Tone3000AuthAnswer.h"

#include "online/Tone3000Text.h"

namespace rigforge
{
namespace
{
bool usableToken (const juce::String& token)
{
    if (token.isEmpty())
        return false;
    // Refuses any character below 0x20 and DEL (0x7f), so a CR or LF inside a token is rejected.
    for (const auto c : token)
        if (c < 0x20 || c == 0x7f)
            return false;
    return true;
}
} // namespace

bool parseTone3000AuthAnswer (const juce::String& text, juce::String& accessToken, juce::String& refreshToken,
                              juce::String& error)
{
    // Cleared first, so a failed parse never leaves tokens from an earlier call.
    accessToken = {};
    refreshToken = {};
    error = {};
    const auto parsed = tone3000json::parseAnswer (text);
    if (! parsed.isObject())
    {
        error = "Invalid JSON in auth response";
        return false;
    }
    auto* object = parsed.getDynamicObject();
    if (object == nullptr)
    {
        error = "Malformed auth response";
        return false;
    }
    // Trimmed before the check. A token ending in "\r\n" loses the break here and is accepted,
    // while one holding a break inside is refused.
    const auto access = object->getProperty ("access_token").toString().trim();
    const auto refresh = object->getProperty ("refresh_token").toString().trim();
    if (! usableToken (access) || ! usableToken (refresh))
    {
        error = "Auth response missing access/refresh token";
        return false;
    }
    // Assigned only after both tokens pass, so a caller never sees one without the other.
    accessToken = access;
    refreshToken = refresh;
    return true;
}
} // namespace rigforge
