#pragma once

// Text that arrives from outside (a network answer, a state block a host hands back, a file on
// disk) on its way into JUCE's parsers. JUCE's strings mis-measure malformed UTF-8 and read past
// their end, its JSON and XML parsers recurse once per nesting level with no limit (a deeply
// nested document overflows the stack), its JSON parser overflows on long integers and its XML
// parser loops on some processing instructions: all of that is checked here first.

#include <cstddef>

#include <juce_core/juce_core.h>

namespace rigforge
{
/** Nesting deeper than any document of ours by far, and far below what the stack holds. */
inline constexpr int kMaxUntrustedNesting = 256;

/** The bytes as text when they are strict UTF-8 without NUL bytes (a leading UTF-8 byte-order
    mark is skipped); false and empty text otherwise. */
bool decodeUntrustedUtf8 (const void* data, std::size_t size, juce::String& text);

/** Whether JSON text nests its arrays and objects at most `limit` levels deep (brackets inside
    strings do not count). */
bool jsonNestingWithin (const juce::String& text, int limit = kMaxUntrustedNesting);

/** Whether every number in JSON text has at most 18 digits before its fraction and at most 9 in
    its exponent: JUCE reads the first into a 64-bit integer and the second into an int, which
    longer ones overflow. */
bool jsonNumbersFit (const juce::String& text);

/** A number in text as JUCE reads it (getDoubleValue: malformed text reads as 0), or NaN when its
    exponent has more than 9 digits, which JUCE's reader overflows on. */
double readUntrustedDouble (const juce::String& text);

/** An integer in text as C reads it (leading white space, a sign, digits), within int's range. */
int readUntrustedInt (const juce::String& text);

/** Whether text may go into a request header: it holds no control characters (CR and LF would
    start new header lines). Empty text is safe; callers treat it as nothing. */
inline bool isHeaderSafeText (const juce::String& text)
{
    for (auto c : text)
        if (c < 0x20 || c == 0x7f || (c >= 0x80 && c < 0xa0))
            return false;
    return true;
}

/** Whether XML text nests its elements at most `limit` levels deep, declares no document type
    (no document of ours has one; it could declare entities), has processing instructions only
    before its root element (JUCE's parser can loop for ever on one after text inside an
    element) and no malformed tag (whose reading by JUCE could differ), nor a tag or attribute
    name that is not an XML name. Errs towards refusing. */
bool xmlNestingWithin (const juce::String& text, int limit = kMaxUntrustedNesting);
} // namespace rigforge
