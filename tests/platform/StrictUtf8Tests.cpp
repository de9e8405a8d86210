// Strict UTF-8: what the callback reader lets through to JUCE's strings. The malformed cases are
// the ones JUCE's own check accepts or that a fuzzer found to read past a string's end.

#include <string>

#include <gtest/gtest.h>

#include "online/Tone3000CallbackRequest.h"
#include "platform/StrictUtf8.h"

namespace
{
using rigforge::isStrictUtf8;

TEST (StrictUtf8, AcceptsWellFormedTextAndRefusesEveryMalformedShape)
{
    const struct
    {
        const char* what;
        std::string bytes;
        bool valid;
    } cases[] = {
        { "empty", "", true },
        { "ASCII", "GET /x HTTP/1.1", true },
        { "two bytes", "k\xc3\xa9y", true },
        { "three bytes", "\xe2\x82\xac", true },
        { "four bytes, highest", "\xf4\x8f\xbf\xbf", true },
        { "four bytes, plane 8", "\xf2\x8f\x9e\x96", true },
        { "overlong two bytes", "\xc0\x8d", false },
        { "overlong two bytes (C1)", "\xc1\xbf", false },
        { "overlong three bytes", "\xe0\x80\xaf", false },
        { "overlong four bytes", "\xf0\x8f\xbf\xbf", false },
        { "surrogate", "\xed\xa0\x80", false },
        { "above U+10FFFF", "\xf4\x90\x80\x80", false },
        { "lead F5", "\xf5\x80\x80\x80", false },
        { "lone continuation", "a\x80", false },
        { "cut at the end", "a\xe2\x82", false },
        { "continuation missing", "\xc3(", false },
    };
    for (const auto& c : cases)
        EXPECT_EQ (isStrictUtf8 (c.bytes.data(), c.bytes.size()), c.valid) << c.what;
}

TEST (StrictUtf8, TheCallbackReaderTurnsMalformedRequestsIntoPlainText)
{
    // An overlong sequence among good ones: every byte above 0x7F becomes "?", and the key the
    // text holds is still found.
    const auto text = rigforge::decodeTone3000RequestBytes ("GET /tone3000-auth?api_key=ab\xc0\x8d HTTP/1.1\r\n\xf2\x8f\x9e\x96\r\n\r\n");
    EXPECT_EQ (text, "GET /tone3000-auth?api_key=ab?? HTTP/1.1\r\n????\r\n\r\n");
    EXPECT_EQ (rigforge::extractTone3000ApiKey (text), "ab??");
}
} // namespace
