// Answers made to break the readers rather than merely wrong: nesting deep enough to overflow
// JUCE's recursive JSON parser, bytes that are not UTF-8, and tokens that would put a header of
// the service's choosing into every later request.

#include <limits>

#include <gtest/gtest.h>

#include "online/Tone3000AuthAnswer.h"
#include "online/Tone3000FeaturedDocument.h"
#include "online/Tone3000SearchAnswer.h"
#include "online/Tone3000Text.h"

namespace
{
using namespace rigforge;

/** An array nested a million deep inside an object: far beyond what the parser's recursion fits
    on a stack (it used to crash the program). */
juce::String deeplyNested (const char* key)
{
    juce::String text;
    text.preallocateBytes (2100000);
    text << "{\"" << key << "\": ";
    text << juce::String::repeatedString ("[", 1000000) << juce::String::repeatedString ("]", 1000000) << "}";
    return text;
}

TEST (HostileAnswers, DeepNestingIsRefusedAsNotJson)
{
    Tone3000SearchRequest request;
    juce::String error;
    Tone3000PageInfo page;
    EXPECT_TRUE (readTone3000SearchPage (deeplyNested ("data"), request, "https://site.test", error, page).empty());
    EXPECT_EQ (error, "Invalid JSON response");

    std::vector<Tone3000ModelInfo> models;
    appendTone3000ModelsPage (deeplyNested ("data"), { "1", {} }, request, "https://site.test", models);
    EXPECT_TRUE (models.empty());

    juce::String access, refresh;
    EXPECT_FALSE (parseTone3000AuthAnswer (deeplyNested ("access_token"), access, refresh, error));
    EXPECT_EQ (error, "Invalid JSON in auth response");

    int variants = -1;
    EXPECT_TRUE (readTone3000FeaturedDocument (deeplyNested ("items"), "https://site.test", "/x/featured.json", error, variants).empty());
    EXPECT_EQ (error, "Featured list JSON nests too deeply: /x/featured.json");
    EXPECT_EQ (variants, 0);
}

TEST (HostileAnswers, NumbersTooLongForTheParserAreRefusedAsNotJson)
{
    // JUCE's parser reads an integer into 64 bits digit by digit; this one overflowed it.
    const juce::String search = R"({"data": [{"id": "1", "downloads_count": 5555555555555555555555}]})";
    Tone3000SearchRequest request;
    juce::String error;
    Tone3000PageInfo page;
    EXPECT_TRUE (readTone3000SearchPage (search, request, "https://site.test", error, page).empty());
    EXPECT_EQ (error, "Invalid JSON response");

    juce::String access, refresh;
    EXPECT_FALSE (parseTone3000AuthAnswer (R"({"access_token": "a", "refresh_token": "r", "expires_in": 99999999999999999999})",
                                           access, refresh, error));
    EXPECT_EQ (error, "Invalid JSON in auth response");

    // The fuzzer's answer: after a minus the parser takes the quote as a digit, so the long
    // number that follows is no string to it.
    EXPECT_FALSE (parseTone3000AuthAnswer (R"({"access_token": -", "refresh_token": 55555555555555555555555-"})", access, refresh, error));
    EXPECT_EQ (error, "Invalid JSON in auth response");

    // An exponent is read into an int: this one overflowed it.
    EXPECT_FALSE (parseTone3000AuthAnswer (R"({"access_token": "a", "refresh_token": "r", "expires_in": 1e333333333333})",
                                           access, refresh, error));
    EXPECT_EQ (error, "Invalid JSON in auth response");

    int variants = -1;
    for (const auto* document : { R"({"maxResults": 33333333333333333333, "items": []})", R"({"maxResults": 0e9999999999, "items": []})" })
    {
        EXPECT_TRUE (readTone3000FeaturedDocument (document, "https://site.test", "/x/featured.json", error, variants).empty());
        EXPECT_EQ (error, "Featured list JSON holds a number too long to read: /x/featured.json");
    }
}

TEST (HostileAnswers, TokensWithControlCharactersAreRefused)
{
    const struct
    {
        const char* answer;
        bool accepted;
    } cases[] = {
        { R"({"access_token": "at-1", "refresh_token": "rt-1"})", true },
        { R"({"access_token": "at-1\r\nX-Injected: yes", "refresh_token": "rt-1"})", false },
        { R"({"access_token": "at-1", "refresh_token": "rt\u0000-1"})", false },
        { R"({"access_token": "at\t1", "refresh_token": "rt-1"})", false },
        { R"({"access_token": "at-1", "refresh_token": "rt-1\u007f"})", false },
        { R"({"access_token": "at-\u00e9", "refresh_token": "rt-1"})", true }, // not a control character
    };
    for (const auto& c : cases)
    {
        juce::String access, refresh, error;
        EXPECT_EQ (parseTone3000AuthAnswer (c.answer, access, refresh, error), c.accepted) << c.answer;
        EXPECT_EQ (error.isEmpty(), c.accepted) << c.answer;
        if (! c.accepted)
        {
            EXPECT_TRUE (access.isEmpty() && refresh.isEmpty()) << c.answer;
        }
    }
}

TEST (HostileAnswers, AnswerBytesThatAreNotUtf8ReadAsNoText)
{
    const std::string latin1 = "{\"access_token\": \"caf\xe9\", \"refresh_token\": \"r\"}";
    EXPECT_TRUE (tone3000json::answerText (latin1.data(), latin1.size()).isEmpty());
    const std::string overlong = "{\"data\": [\"\xc0\xaf\"]}";
    EXPECT_TRUE (tone3000json::answerText (overlong.data(), overlong.size()).isEmpty());
    const std::string good = "\xef\xbb\xbf{\"data\": [\"caf\xc3\xa9\"]}";
    EXPECT_EQ (tone3000json::answerText (good.data(), good.size()), juce::String::fromUTF8 ("{\"data\": [\"caf\xc3\xa9\"]}"));
}

TEST (HostileAnswers, APageNumberAsLargeAsAnIntHasNoPageAfterIt)
{
    // The fuzzer's answer, cut down: the page the service names is clamped to the largest int,
    // and the page after it was that plus one, an overflow.
    const juce::String search = R"({"data": [{"id": "1", "platform": "nam"}],
                                    "pagination": {"current_page": "2000000000000", "last_page": 3, "next_page": null}})";
    Tone3000SearchRequest request;
    juce::String error;
    Tone3000PageInfo page;
    EXPECT_EQ (readTone3000SearchPage (search, request, "https://site.test", error, page).size(), 1u);
    EXPECT_EQ (error, "");
    EXPECT_EQ (page.currentPage, std::numeric_limits<int>::max());
    EXPECT_EQ (page.nextPage, std::numeric_limits<int>::max());
    EXPECT_FALSE (page.hasMore);

    // A full page asked for at the largest page, with no pagination at all.
    request.page = std::numeric_limits<int>::max();
    request.pageSize = 1;
    EXPECT_EQ (readTone3000SearchPage (R"({"data": [{"id": "1"}]})", request, "https://site.test", error, page).size(), 1u);
    EXPECT_EQ (page.nextPage, std::numeric_limits<int>::max());
    EXPECT_FALSE (page.hasMore);
}
} // namespace
