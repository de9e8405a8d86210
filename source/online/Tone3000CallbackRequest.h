#pragma once

// One request on the login callback port: reading it within fixed bounds, finding the API key in
// it, and answering it with one small page.

#include <atomic>
#include <string>

#include <juce_core/juce_core.h>

namespace rigforge
{
struct Tone3000RequestLimits
{
    static constexpr int kDefaultRounds = 32;
    static constexpr int kDefaultRoundMs = 100;
    static constexpr int kBytesPerRound = 2047;

    int rounds = kDefaultRounds;
    int roundMs = kDefaultRoundMs;
};

struct Tone3000CallbackRequest
{
    juce::String text;
    /** The client closed or reset the connection while it was read. */
    bool clientGone = false;
};

/** Reads what the client sends within the limits: it stops at the end of the header block, when
    a pause follows a complete line, when the client has gone, when the rounds are used up, or
    when `cancel` is set. The bytes are decoded once at the end, so a character split between two
    reads stays whole; bytes that are not UTF-8 (and NULs) become "?". */
Tone3000CallbackRequest readTone3000CallbackRequest (juce::StreamingSocket& client, Tone3000RequestLimits limits,
                                                     const std::atomic<bool>* cancel = nullptr);

/** The request's bytes as text: bytes that are not strict UTF-8 make every byte above 0x7F a "?",
    and NUL bytes become "?" too. */
juce::String decodeTone3000RequestBytes (std::string bytes);

/** The request target: the request line's second word ("/tone3000-auth?api_key=..."). */
juce::String tone3000RequestTarget (const juce::String& requestText);

/** The "api_key" value (name in any letter case) of the request line's query, decoded and
    trimmed; empty when there is none or when it holds control characters (a key is sent in a
    header line later, so CR and LF in it would let a page inject headers). Headers are never
    read for it. */
juce::String extractTone3000ApiKey (const juce::String& requestText);

/** Whether a callback request may bring a key: exactly one Host header, naming 127.0.0.1 and the
    port we listen on, and no Origin header other than our own address. */
bool isOwnTone3000CallbackRequest (const juce::String& requestText, int port);

/** `name` + "=" searched case-insensitively; the value runs to "&", space, CR or LF and is
    decoded (a plus becomes a space, %XX a byte). */
juce::String findTone3000QueryValue (const juce::String& text, const juce::String& name);

/** The page a request gets: connected, a callback without a key, or the waiting page. */
juce::String tone3000CallbackPage (bool keyFound, const juce::String& target);

/** Sends a 200 answer with the page in one write. A client that has already gone gets nothing
    and never raises SIGPIPE. */
void sendTone3000CallbackPage (juce::StreamingSocket& client, const juce::String& page);
} // namespace rigforge
