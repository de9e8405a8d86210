#include "platform/UntrustedText.h"

#include <cstdlib>
#include <cstring>
#include <limits>

#include "platform/StrictUtf8.h"

namespace rigforge
{
bool decodeUntrustedUtf8 (const void* data, std::size_t size, juce::String& text)
{
    text = {};
    const auto* bytes = static_cast<const char*> (data);
    if (bytes == nullptr || size == 0)
        return bytes != nullptr || size == 0;
    if (size >= 3 && std::memcmp (bytes, "\xef\xbb\xbf", 3) == 0)
    {
        bytes += 3;
        size -= 3;
    }
    if (size > (std::size_t) std::numeric_limits<int>::max() || std::memchr (bytes, 0, size) != nullptr
        || ! isStrictUtf8 (bytes, size))
        return false;
    text = juce::String::fromUTF8 (bytes, (int) size);
    return true;
}

namespace
{
/** Walks JSON text the way JUCE's parser reads it: strings in double or single quotes, and after
    a "-" where a value starts, the next character taken as the number's first digit (whatever it
    is). `visit` sees every character outside strings with whether it is such a swallowed one. */
template <typename Visit>
void walkJson (const juce::String& text, Visit&& visit)
{
    juce::juce_wchar quote = 0, lastSignificant = 0;
    bool escaped = false, swallowNext = false;
    for (auto p = text.getCharPointer(); ! p.isEmpty(); ++p)
    {
        const auto c = *p;
        if (quote != 0)
        {
            if (escaped)
                escaped = false;
            else if (c == '\\')
                escaped = true;
            else if (c == quote)
                quote = 0;
            continue;
        }
        if (juce::CharacterFunctions::isWhitespace (c))
        {
            visit (c, false);
            continue;
        }
        if (swallowNext)
        {
            swallowNext = false;
            visit (c, true);
        }
        else if (c == '"' || c == '\'')
            quote = c;
        else
        {
            const bool valueStarts = lastSignificant == 0 || lastSignificant == '[' || lastSignificant == ','
                                     || lastSignificant == ':' || lastSignificant == '{';
            swallowNext = c == '-' && valueStarts;
            visit (c, false);
        }
        lastSignificant = c;
    }
}
} // namespace

bool jsonNestingWithin (const juce::String& text, int limit)
{
    int depth = 0;
    bool within = true;
    walkJson (text, [&] (juce::juce_wchar c, bool swallowed) {
        if (swallowed)
            return;
        if (c == '[' || c == '{')
            within = within && ++depth <= limit;
        else if ((c == ']' || c == '}') && depth > 0)
            --depth;
    });
    return within;
}

namespace
{
/** Whether `p` (at a "&") starts a well-formed reference: a predefined entity or a character
    number of at most 8 digits, ended by ";". JUCE's reading of malformed ones can run past the
    end of the text. */
bool isWellFormedReference (juce::String::CharPointerType p)
{
    for (const auto* name : { "&lt;", "&gt;", "&amp;", "&quot;", "&apos;" })
        if (p.compareUpTo (juce::CharPointer_ASCII (name), (int) std::strlen (name)) == 0)
            return true;
    if (*(p + 1) != '#')
        return false;
    p += 2;
    const bool hex = *p == 'x';
    if (hex)
        ++p;
    int digits = 0;
    for (; ! p.isEmpty() && *p != ';'; ++p, ++digits)
        if (digits >= 8 || ! (hex ? juce::CharacterFunctions::getHexDigitValue (*p) >= 0 : juce::CharacterFunctions::isDigit (*p)))
            return false;
    return digits > 0 && *p == ';';
}

/** Moves `p` past the first `end` after it; false when there is none. */
bool skipPast (juce::String::CharPointerType& p, const char* end)
{
    const auto found = p.indexOf (juce::CharPointer_ASCII (end));
    if (found < 0)
        return false;
    p += found + (int) std::strlen (end);
    return true;
}
} // namespace

namespace
{
// JUCE reads the integer part of a JSON number into a 64-bit integer digit by digit, and the
// exponent of any number it reads as a double into an int: longer runs overflow, which is
// undefined. Fractions are read as far as they are significant.
constexpr int kMaximumIntegerDigits = 18;
constexpr int kMaximumExponentDigits = 9;

bool isDigit (juce::juce_wchar c) noexcept { return c >= '0' && c <= '9'; }

/** Follows runs of digits: `next` gets each character; false once a run is longer than JUCE
    reads safely. */
class DigitRuns
{
public:
    explicit DigitRuns (bool integerPartsCount) : integers (integerPartsCount) {}

    bool next (juce::juce_wchar c) noexcept
    {
        if (isDigit (c))
        {
            if (run++ == 0)
            {
                beforeRun = previous;
                beforePoint = beforePrevious;
            }
            const bool exponent = beforeRun == 'e' || beforeRun == 'E'
                                  || ((beforeRun == '+' || beforeRun == '-') && (beforePrevious == 'e' || beforePrevious == 'E'));
            // After "-." JUCE has taken the point as the number's first digit and reads on as an integer.
            const bool fraction = beforeRun == '.' && isDigit (beforePoint);
            if ((exponent && run > kMaximumExponentDigits) || (integers && ! exponent && ! fraction && run > kMaximumIntegerDigits))
                fits = false;
        }
        else
        {
            run = 0;
            beforePrevious = previous;
        }
        previous = c;
        return fits;
    }

    bool allFit() const noexcept { return fits; }

private:
    bool integers;
    bool fits = true;
    int run = 0;
    juce::juce_wchar beforeRun = 0, beforePoint = 0, previous = 0, beforePrevious = 0;
};
} // namespace

bool jsonNumbersFit (const juce::String& text)
{
    DigitRuns runs (true);
    // A character other than a digit taken as a number's first digit counts as its code minus
    // '0', up to about 1.1e6 in magnitude: twelve more digits keep the integer below 1.2e18.
    constexpr int maximumDigitsAfterOddFirst = 12;
    int digitsAfterOddFirst = -1;
    bool oddFirstFits = true;
    walkJson (text, [&] (juce::juce_wchar c, bool swallowed) {
        runs.next (c);
        if (swallowed && ! isDigit (c))
            digitsAfterOddFirst = 0;
        else if (digitsAfterOddFirst >= 0 && isDigit (c))
            oddFirstFits = oddFirstFits && ++digitsAfterOddFirst <= maximumDigitsAfterOddFirst;
        else
            digitsAfterOddFirst = -1;
    });
    return runs.allFit() && oddFirstFits;
}

double readUntrustedDouble (const juce::String& text)
{
    DigitRuns runs (false);
    for (auto p = text.getCharPointer(); ! p.isEmpty(); ++p)
        runs.next (*p);
    return runs.allFit() ? text.getDoubleValue() : std::numeric_limits<double>::quiet_NaN();
}

int readUntrustedInt (const juce::String& text)
{
    // C's strtoll saturates where JUCE's reader would negate the lowest value, which is undefined.
    const auto value = std::strtoll (text.toRawUTF8(), nullptr, 10);
    return (int) juce::jlimit<long long> (std::numeric_limits<int>::min(), std::numeric_limits<int>::max(), value);
}

namespace
{
/** The characters JUCE's XML parser takes into a tag's or an attribute's name. */
bool isParsedAsNameCharacter (juce::juce_wchar c) noexcept
{
    return juce::CharacterFunctions::isLetterOrDigit (c) || c == '_' || c == '-' || c == ':' || c == '.';
}

/** XML's NameStartChar. */
bool isXmlNameStart (juce::juce_wchar c) noexcept
{
    return c == ':' || c == '_' || (c >= 'a' && c <= 'z') || (c >= 'A' && c <= 'Z') || (c >= 0xc0 && c <= 0xd6)
           || (c >= 0xd8 && c <= 0xf6) || (c >= 0xf8 && c <= 0x2ff) || (c >= 0x370 && c <= 0x37d)
           || (c >= 0x37f && c <= 0x1fff) || (c >= 0x200c && c <= 0x200d) || (c >= 0x2070 && c <= 0x218f)
           || (c >= 0x2c00 && c <= 0x2fef) || (c >= 0x3001 && c <= 0xd7ff) || (c >= 0xf900 && c <= 0xfdcf)
           || (c >= 0xfdf0 && c <= 0xfffd) || (c >= 0x10000 && c <= 0xeffff);
}

/** XML's NameChar. */
bool isXmlNameCharacter (juce::juce_wchar c) noexcept
{
    return isXmlNameStart (c) || c == '-' || c == '.' || c == 0xb7 || (c >= '0' && c <= '9') || (c >= 0x300 && c <= 0x36f)
           || (c >= 0x203f && c <= 0x2040);
}
} // namespace

bool xmlNestingWithin (const juce::String& text, int limit)
{
    // Attribute values may hold anything but their own quote, so quotes (which open a value only
    // after "=") are followed inside an element's tag; an element closes with "</" or with "/>"
    // outside quotes. Comments, leading processing instructions and character data are skipped
    // whole; a document type (which could declare entities) is refused, as no document of ours
    // has one.
    // A tag's or attribute's name that is not an XML name (one that begins with a digit, say) is
    // refused too: JUCE's parser takes it, and the element it makes from it is not one JUCE's own
    // checks accept.
    int depth = 0;
    bool inElementTag = false, closingTag = false, seenElement = false, textInElement = false, inName = false;
    juce::juce_wchar quote = 0, previous = 0, previousInTag = 0;
    for (auto p = text.getCharPointer(); ! p.isEmpty();)
    {
        const auto c = *p;
        if (c == '&' && ! isWellFormedReference (p))
            return false;
        if (quote != 0)
        {
            // JUCE writes "<" in a value as "&lt;": a raw one is refused, so that markup this
            // walk takes for a value can never be markup to JUCE.
            if (c == '<')
                return false;
            if (c == quote)
            {
                quote = 0;
                previousInTag = c;
            }
        }
        else if (inElementTag)
        {
            // Anything a well-formed tag cannot hold is refused rather than guessed at: JUCE's
            // reading of a malformed tag may differ from this one's.
            if (c == '<' || ((c == '"' || c == '\'') && previousInTag != '='))
                return false;
            // A value without quotes ends JUCE's reading of the tag there, and it reads on from
            // the middle of the tag as text: refused, like every tag it would read otherwise.
            if (previousInTag == '=' && c != '"' && c != '\'' && ! juce::CharacterFunctions::isWhitespace (c))
                return false;
            if (isParsedAsNameCharacter (c))
            {
                if (! (inName ? isXmlNameCharacter (c) : isXmlNameStart (c)))
                    return false;
                inName = true;
            }
            else
            {
                inName = false;
            }
            if (c == '"' || c == '\'')
                quote = c;
            else if (c == '>')
            {
                inElementTag = false;
                if (previous == '/' && ! closingTag)
                    depth = juce::jmax (0, depth - 1);
            }
            if (! juce::CharacterFunctions::isWhitespace (c))
                previousInTag = c;
        }
        else if (c != '<')
        {
            // JUCE writes an element that follows text inside its parent with a line break it
            // does not have on one line (it crashes): no document of ours mixes them.
            textInElement = textInElement || (depth > 0 && ! juce::CharacterFunctions::isWhitespace (c));
        }
        else
        {
            if (p.compareUpTo (juce::CharPointer_ASCII ("<!--"), 4) == 0)
            {
                if (! skipPast (p, "-->"))
                    return true;
                previous = 0;
                continue;
            }
            if (p.compareUpTo (juce::CharPointer_ASCII ("<![CDATA["), 9) == 0)
            {
                if (! skipPast (p, "]]>"))
                    return true;
                previous = 0;
                continue;
            }
            const auto next = *(p + 1);
            if (next == '?')
            {
                // After the root element begins, JUCE's parser loops for ever on some instructions.
                if (seenElement || ! skipPast (p, "?>"))
                    return ! seenElement;
                previous = 0;
                continue;
            }
            if (next == '!')
                return false;
            inElementTag = true;
            inName = false;
            seenElement = true;
            previousInTag = 0;
            closingTag = next == '/';
            if (textInElement && ! closingTag)
                return false;
            textInElement = false;
            if (closingTag)
                depth = juce::jmax (0, depth - 1);
            else if (++depth > limit)
                return false;
        }
        previous = c;
        ++p;
    }
    return true;
}
} // namespace rigforge
