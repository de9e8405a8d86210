#pragma once

// The service's answer to a key exchange or a session renewal: the access and refresh tokens.
// Both end up in the headers of later requests, so a token with control characters (a line
// break would start a header of the service's choosing) is refused like a missing one.

#include <juce_core/juce_core.h>

namespace rigforge
{
/** The trimmed tokens of a JSON answer; false with the error set when either is missing, empty or
    holds control characters. The out arguments are cleared first. */
bool parseTone3000AuthAnswer (const juce::String& text, juce::String& accessToken, juce::String& refreshToken,
                              juce::String& error);
} // namespace rigforge
