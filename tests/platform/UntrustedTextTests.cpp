// The checks text from outside passes before JUCE's parsers see it: strict UTF-8, and nesting
// that the parsers' recursion can take.

#include <cmath>
#include <limits>
#include <string>

#include <gtest/gtest.h>

#include "platform/UntrustedText.h"

namespace
{
using namespace rigforge;

/** The parts one after another (GCC warns wrongly about "literal" + std::string). */
std::string joined (std::initializer_list<std::string> parts)
{
    std::string text;
    for (const auto& part : parts)
        text += part;
    return text;
}

std::string repeated (const std::string& piece, int count)
{
    std::string text;
    for (int i = 0; i < count; ++i)
        text += piece;
    return text;
}

TEST (UntrustedText, DecodesStrictUtf8AndRefusesEverythingElse)
{
    const struct
    {
        const char* what;
        std::string bytes;
        bool accepted;
        const char* text;
    } cases[] = {
        { "empty", "", true, "" },
        { "ASCII", "{\"a\": 1}", true, "{\"a\": 1}" },
        { "two-byte letter", "caf\xc3\xa9", true, "caf\xc3\xa9" },
        { "byte-order mark skipped", "\xef\xbb\xbf{}", true, "{}" },
        { "NUL byte", std::string ("{}\0{}", 5), false, "" },
        { "overlong slash", "\xc0\xaf", false, "" },
        { "cut sequence", "abc\xe2\x82", false, "" },
        { "lone continuation byte", "\x80", false, "" },
        { "Latin-1 text", "caf\xe9", false, "" },
    };
    for (const auto& c : cases)
    {
        juce::String text = "old";
        EXPECT_EQ (decodeUntrustedUtf8 (c.bytes.data(), c.bytes.size(), text), c.accepted) << c.what;
        EXPECT_EQ (text, juce::String::fromUTF8 (c.text)) << c.what;
    }
}

TEST (UntrustedText, JsonNestingIsCountedOutsideStringsOnly)
{
    const struct
    {
        const char* what;
        std::string text;
        bool within;
    } cases[] = {
        { "flat object", R"({"a": [1, 2], "b": {"c": 3}})", true },
        { "at the limit", repeated ("[", 8) + repeated ("]", 8), true },
        { "one deeper", repeated ("[", 9) + repeated ("]", 9), false },
        { "siblings do not add up", joined ({ "[", repeated ("[[]],", 100), "[]]" }), true },
        { "brackets in a string", joined ({ R"({"a": ")", repeated ("[", 50), R"("})" }), true },
        { "an escaped quote keeps the string open", R"({"a": "\"[[[[[[[[[[[[\\"})", true },
        { "unclosed, deep", repeated ("{\"a\":", 9), false },
        { "a quote taken as a digit opens no string", joined ({ "[-\", ", repeated ("[", 9), repeated ("]", 9), "]" }), false },
    };
    for (const auto& c : cases)
        EXPECT_EQ (jsonNestingWithin (juce::String::fromUTF8 (c.text.c_str()), 8), c.within) << c.what;
}

TEST (UntrustedText, JsonNumbersLongerThanJuceReadsAreRefused)
{
    const struct
    {
        const char* text;
        bool fit;
    } cases[] = {
        { R"({"a": 123456789012345678})", true },
        { R"({"a": 1234567890123456789})", false },
        { R"([-1234567890123456789])", false },
        { R"([12345678901234567890.5])", false }, // the integer part is read first
        { R"([0.12345678901234567890123])", true },
        { R"([1e123456789, 2E-000000001, 3e+99])", true },
        { R"([1e1234567890])", false }, // an exponent is read into an int
        { R"([2.5E-1234567890])", false },
        { R"({"id": "12345678901234567890123"})", true }, // text, not a number
        { R"({"a\"1234567890123456789": 1})", true }, // an escaped quote keeps the string open
        // JUCE's parser takes the character after a leading minus as a digit, even a quote: what
        // follows is no string to it.
        { R"({"a": -", "b": 1234567890123456789})", false },
        { R"({'a"': 1234567890123456789})", false }, // single quotes delimit strings too
        // ...even a point: the digits after "-." are read as an integer, not as a fraction.
        { R"({"a": -.0061060000000000000000179})", false },
        { R"({"a": -.006106})", true },
        { R"({"a": -0.0061060000000000000000179})", true },
        // Any other character after the minus counts as its code minus '0' (here 0x15 as -27),
        // so fewer digits overflow.
        { "{\"f\":-\x15" "941116111605203920}", false },
        { "{\"f\":-\x15" "941116111605}", true },
        { "[-z9999999999999]", false },
        { "[-\xf4\x8f\xbf\xbf" "999999999999]", true }, // U+10FFFF, the largest code
    };
    for (const auto& c : cases)
        EXPECT_EQ (jsonNumbersFit (juce::String::fromUTF8 (c.text)), c.fit) << c.text;
}

TEST (UntrustedText, NumbersAndIntegersAreReadWithoutOverflow)
{
    EXPECT_DOUBLE_EQ (readUntrustedDouble ("-6.5"), -6.5);
    EXPECT_DOUBLE_EQ (readUntrustedDouble ("2.5e3 dB"), 2500.0);
    EXPECT_DOUBLE_EQ (readUntrustedDouble ("abc"), 0.0); // as JUCE reads malformed text
    EXPECT_TRUE (std::isnan (readUntrustedDouble ("1e1234567890")));
    EXPECT_EQ (readUntrustedInt (" 42"), 42);
    EXPECT_EQ (readUntrustedInt ("-2147483648"), std::numeric_limits<int>::min());
    EXPECT_EQ (readUntrustedInt ("99999999999999999999999"), std::numeric_limits<int>::max());
    EXPECT_EQ (readUntrustedInt ("two"), 0);
}

TEST (UntrustedText, XmlNestingCountsElementsAndRefusesDocumentTypes)
{
    const struct
    {
        const char* what;
        std::string text;
        bool within;
    } cases[] = {
        { "a state-shaped document", R"(<?xml version="1.0"?><P a="1"><PARAM id="x" value="1"/><u><slot n="a/>b"/></u></P>)", true },
        { "at the limit", repeated ("<a>", 8) + repeated ("</a>", 8), true },
        { "one deeper", repeated ("<a>", 9) + repeated ("</a>", 9), false },
        { "many empty siblings", joined ({ "<r>", repeated ("<e x='1'/>", 1000), "</r>" }), true },
        { "a closing slash inside quotes closes nothing", repeated ("<a b=\"/>\">", 9), false },
        { "closers hidden in comments close nothing", repeated ("<a><!-- </a></a> -->", 9), false },
        { "closers hidden in character data close nothing", repeated ("<a><![CDATA[</a></a>]]>", 9), false },
        { "markup inside a comment is skipped", joined ({ "<r><!-- ", repeated ("<a>", 20), " --></r>" }), true },
        { "a document type", R"(<!DOCTYPE r [<!ENTITY e "x">]><r>&e;</r>)", false },
        { "instructions before the root element", R"(<?xml version="1.0"?><?style x?><r/>)", true },
        { "an instruction inside the root element", "<a>b<?x?>c</a>", false }, // JUCE's parser never returned
        { "an instruction after the root element", "<a/><?x?>", false },
        { "a tag opened inside a tag", "<a <b><?x?>", false }, // JUCE read on into the instruction
        { "a quote that opens no value", "<a b'c'><d>t<?x?></d>'>", false },
        { "a value without quotes", R"(<a b=c d="e"/>)", false },
        { "an instruction inside a value", R"(<a b="<?x?>"/>)", false },
        // Found by fuzzing: JUCE stopped reading the tag at the value without quotes, so the
        // instruction this walk took for part of a value was markup inside an element to JUCE,
        // and its parser never returned.
        { "a value without quotes before an instruction in a value",
          R"(<r><p id="i"ww=a c="1"/><s n="x]]> E<??> E<??> y"/></r>)", false },
        { "spaces around the equals sign", "<a b = 'c' d =\"e\"/>", true },
        { "well-formed references", "<a b=\"&lt;&#60;&#x3C;&amp;\">&quot;&apos;&gt;</a>", true },
        { "a malformed reference", "<a>&&#V&&#x2&ding</a>", false }, // JUCE read past the text's end
        { "a character number too long", "<a b=\"&#1234567890;\"/>", false },
        { "an element after text inside an element", "<a>text<b c=\"d\"/></a>", false }, // JUCE crashed writing it
        { "elements between white space", "<a>\n  <b/>\n  <c/>\n</a>", true },
        // JUCE's parser takes letters, digits, "_", "-", ":" and "." into a name, in any order;
        // an element or attribute it makes from a name XML does not allow is one JUCE's own
        // checks refuse.
        { "names of every allowed kind", "<a:b _c-d.e=\"1\" f9=\"2\"><\u00e9l\u00e8ve x=\"3\"/></a:b>", true },
        { "an attribute name that begins with a digit", R"(<a 1b="c"/>)", false },
        { "an attribute name that begins with a dash", R"(<a -b="c"/>)", false },
        { "a tag name that begins with a dot", "<.a/>", false },
        { "a tag name that begins with a digit after a gap", "< 9a/>", false },
    };
    for (const auto& c : cases)
        EXPECT_EQ (xmlNestingWithin (juce::String::fromUTF8 (c.text.c_str()), 8), c.within) << c.what;
}
} // namespace
