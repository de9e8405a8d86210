// The online library's pure rules: text normalisation, size labels, HTTP error texts, auth
// answers, pagination and grouping.

#include <limits>

#include <gtest/gtest.h>

#include "online/Tone3000Client.h"
#include "online/Tone3000Grouping.h"
#include "online/Tone3000Search.h"
#include "online/Tone3000Text.h"

using namespace rigforge;

// After trimming, placeholder words are matched ignoring case and become empty. A word that merely
// contains one, such as "nana", is kept.
TEST (Tone3000Text, PlaceholderWordsNormaliseToEmptyInAnyCase)
{
    for (const auto* word : { "optional", "NONE", "N/A", "na", "Null", "unknown", "-", "  n/a  " })
        EXPECT_EQ (normaliseTone3000Text (word), "") << word;
    EXPECT_EQ (normaliseTone3000Text ("  Marshall  "), "Marshall");
    EXPECT_EQ (normaliseTone3000Text ("nana"), "nana");
}

// The text is trimmed, and only a path starting with "/" is joined to the site address. Full URLs
// and other relative paths stay as written, and a placeholder gives "".
TEST (Tone3000Text, SitePathsBecomeAbsoluteAndOthersStayAsWritten)
{
    EXPECT_EQ (absoluteTone3000Url (" /tones/7 ", "https://site.test"), "https://site.test/tones/7");
    EXPECT_EQ (absoluteTone3000Url ("https://cdn.test/a.nam", "https://site.test"), "https://cdn.test/a.nam");
    EXPECT_EQ (absoluteTone3000Url ("relative/a.nam", "https://site.test"), "relative/a.nam");
    EXPECT_EQ (absoluteTone3000Url ("none", "https://site.test"), "");
}

// The size is trimmed and shown with a capital first letter and the rest lowercase, so " LITE "
// gives "Lite". Placeholders and empty input give "".
TEST (Tone3000Text, SizeLabels)
{
    EXPECT_EQ (tone3000SizeLabel ("standard"), "Standard");
    EXPECT_EQ (tone3000SizeLabel (" LITE "), "Lite");
    EXPECT_EQ (tone3000SizeLabel ("n/a"), "");
    EXPECT_EQ (tone3000SizeLabel (""), "");
}

// countOf truncates doubles (3.9 → 3) and reads true as 1. From text it takes the leading digits
// after trimming ("12abc" → 12). Values beyond int clamp to the int maximum, and a missing key,
// blank text or a non-object gives -1.
TEST (Tone3000Text, CountsReadNumbersBoolsAndNumericText)
{
    const auto object = juce::JSON::parse (R"({"i": 7, "d": 3.9, "b": true, "t": " 42 ", "e": "  ", "w": "12abc", "big": 1e30})");
    EXPECT_EQ (tone3000json::countOf (object, "i"), 7);
    EXPECT_EQ (tone3000json::countOf (object, "d"), 3);
    EXPECT_EQ (tone3000json::countOf (object, "b"), 1);
    EXPECT_EQ (tone3000json::countOf (object, "t"), 42);
    EXPECT_EQ (tone3000json::countOf (object, "e"), -1);
    EXPECT_EQ (tone3000json::countOf (object, "missing"), -1);
    EXPECT_EQ (tone3000json::countOf (object, "w"), 12);
    EXPECT_EQ (tone3000json::countOf (object, "big"), std::numeric_limits<int>::max());
    EXPECT_EQ (tone3000json::countOf (juce::var ("not an object"), "i"), -1);
}

// nameListOf accepts plain strings or objects with a "name" field, trimmed. It skips blanks and
// nameless objects and stops after three names. A value that is not an array gives "".
TEST (Tone3000Text, NameListsTakeThreeNamesOfObjectsOrTexts)
{
    const auto object = juce::JSON::parse (R"({"makes": [{"name": " Fender "}, "", "Vox", {"x": 1}, {"name": "Mesa"}, "Orange"], "tags": "x"})");
    EXPECT_EQ (tone3000json::nameListOf (object, "makes"), "Fender, Vox, Mesa");
    EXPECT_EQ (tone3000json::nameListOf (object, "tags"), "");
}

// The body is trimmed first. A blank body leaves just the status, and a longer one is cut to 140
// characters with "..." added.
TEST (Tone3000HttpError, LongAnswersAreCutAt140CharactersWithAnEllipsis)
{
    const auto text140 = juce::String::repeatedString ("a", 140);
    const auto text141 = juce::String::repeatedString ("b", 141);
    EXPECT_EQ (formatTone3000HttpError (500, text140), "HTTP 500: " + text140);
    EXPECT_EQ (formatTone3000HttpError (500, text141), "HTTP 500: " + juce::String::repeatedString ("b", 140) + "...");
    EXPECT_EQ (formatTone3000HttpError (404, " \n\t "), "HTTP 404");
    EXPECT_EQ (formatTone3000HttpError (403, "  denied \n"), "HTTP 403: denied");
    // Characters, not bytes: 141 two-byte characters are cut to 140 of them.
    const auto wide = juce::String::repeatedString (juce::String::charToString (0x00e9), 141);
    EXPECT_EQ (formatTone3000HttpError (400, wide), "HTTP 400: " + wide.substring (0, 140) + "...");
}

// Both tokens must be non-blank after trimming. On failure both outputs are cleared; on success
// the error is cleared, and the access token is kept trimmed. Non-JSON text, a bare number and
// empty text all count as invalid JSON.
TEST (Tone3000AuthResponse, NeedsBothTokens)
{
    struct Row
    {
        const char* answer;
        bool ok;
        const char* error;
    };
    const Row rows[] = {
        { R"({"access_token": " a1 ", "refresh_token": "r1"})", true, "" },
        { R"({"access_token": "a1"})", false, "Auth response missing access/refresh token" },
        { R"({"access_token": "a1", "refresh_token": "  "})", false, "Auth response missing access/refresh token" },
        { "not json", false, "Invalid JSON in auth response" },
        { "[1, 2]", false, "Malformed auth response" }, // an array is an object to JUCE, but not a DynamicObject
        { "42", false, "Invalid JSON in auth response" },
        { "", false, "Invalid JSON in auth response" },
    };
    for (const auto& row : rows)
    {
        juce::String access = "old", refresh = "old", error = "old";
        EXPECT_EQ (Tone3000Client::parseTone3000AuthResponse (row.answer, access, refresh, error), row.ok) << row.answer;
        EXPECT_EQ (error, row.error) << row.answer;
        EXPECT_EQ (access, row.ok ? "a1" : "") << row.answer;
        EXPECT_EQ (refresh, row.ok ? "r1" : "") << row.answer;
    }
}

// Gear is lowercased with spaces turned to hyphens, and size is lowercased. A page below 1 becomes
// 1, and the page size is clamped to 1..25, so 90 gives 25 and 0 gives 1.
TEST (Tone3000SearchRequest, NormalisedWithDefaultSorts)
{
    Tone3000SearchRequest request;
    request.query = "  plexi ";
    request.gear = " Full Rig ";
    request.size = " LITE ";
    request.sort = "";
    request.page = -3;
    request.pageSize = 90;
    const auto normalised = Tone3000Search::normaliseRequest (request);
    EXPECT_EQ (normalised.query, "plexi");
    EXPECT_EQ (normalised.gear, "full-rig");
    EXPECT_EQ (normalised.size, "lite");
    EXPECT_EQ (normalised.sort, "best-match");
    EXPECT_EQ (normalised.page, 1);
    EXPECT_EQ (normalised.pageSize, 25);

    request.query = "";
    request.pageSize = 0;
    request.sort = " Newest ";
    EXPECT_EQ (Tone3000Search::normaliseRequest (request).sort, "newest");
    EXPECT_EQ (Tone3000Search::normaliseRequest (request).pageSize, 1);
    // An empty sort becomes trending here because the query was emptied above.
    request.sort = "";
    EXPECT_EQ (Tone3000Search::normaliseRequest (request).sort, "trending");
}

// A named next page is taken, with hasMore true unless has_more says otherwise. total_pages or
// last_page decide hasMore by comparing the current page: 4 of 4 means no more. A missing or zero
// current page falls back to the request page, with 1 as the minimum. A null next page becomes
// current + 1.
TEST (Tone3000Pagination, ReadsEachFormAndHasMoreWins)
{
    constexpr int kLastPage = std::numeric_limits<int>::max();
    struct Row
    {
        const char* object;
        int requestPage;
        Tone3000PageInfo expected;
    };
    const Row rows[] = {
        { R"({"current_page": 2, "next_page": 3})", 2, { 2, 3, true } },
        { R"({"current_page": 2, "next_page": 3, "has_more": false})", 2, { 2, 3, false } },
        { R"({"current_page": "4", "total_pages": 4})", 1, { 4, 5, false } },
        { R"({"current_page": 1, "last_page": 3})", 1, { 1, 2, true } },
        { R"({"page_count": 5})", 3, { 3, 4, true } },
        { R"({"current_page": 0})", 0, { 1, 2, false } },
        { R"({"current_page": 1, "next_page": null, "has_more": true})", 1, { 1, 2, true } },
        // The largest page an int holds has none after it that could be asked for, whatever the
        // service says; a next page it names is still taken as it stands.
        { R"({"current_page": "2000000000000", "last_page": 3})", 1, { kLastPage, kLastPage, false } },
        { R"({"current_page": 2147483647, "has_more": true})", 1, { kLastPage, kLastPage, false } },
        { R"({"current_page": 0})", kLastPage, { kLastPage, kLastPage, false } },
        { R"({"current_page": 2147483647, "next_page": 5})", 1, { kLastPage, 5, true } },
    };
    for (const auto& row : rows)
    {
        // The page starts at 9, 9, true so each expectation shows the field was actually written.
        Tone3000PageInfo page { 9, 9, false };
        Tone3000Search::readTone3000Pagination (juce::JSON::parse (row.object), row.requestPage, page);
        EXPECT_EQ (page.currentPage, row.expected.currentPage) << row.object;
        EXPECT_EQ (page.nextPage, row.expected.nextPage) << row.object;
        EXPECT_EQ (page.hasMore, row.expected.hasMore) << row.object;
    }
}

namespace
{
Tone3000ModelInfo model (const char* title, const char* creator, const char* gear, const char* toneUrl, const char* size)
{
    Tone3000ModelInfo info;
    info.title = title;
    info.creatorName = creator;
    info.gear = gear;
    info.toneUrl = toneUrl;
    info.size = size;
    // The URL is built from the title and size, so each variant's URL differs.
    info.modelUrl = juce::String ("https://x.test/") + title + size;
    return info;
}
} // namespace

// Models sharing a real tone URL are grouped together. Without one, the key is trimmed, lowercased
// title|creator|gear, so "Loose" and "  LOOSE " join. Groups keep the order of their first model,
// and sizeLabels lists distinct labels in order, skipping placeholders.
TEST (Tone3000Grouping, GroupsByPageElseByTitleCreatorAndGear)
{
    const std::vector<Tone3000ModelInfo> models {
        model ("Plexi", "Ann", "amp", "https://s/tones/1", "standard"),
        model ("Other", "Bob", "amp", "https://s/tones/2", "lite"),
        model ("Plexi", "Ann", "amp", "https://s/tones/1", "lite"),
        model ("Loose", "Cy", "Pedal", "", "standard"),
        model ("  LOOSE ", "cy ", " pedal", "n/a", "Standard"),
        model ("Plexi", "Ann", "amp", "https://s/tones/1", "n/a"),
    };
    const auto groups = buildTone3000ResultGroups (models);
    ASSERT_EQ (groups.size(), 3u);
    EXPECT_EQ (groups[0].groupKey, "https://s/tones/1");
    EXPECT_EQ (groups[0].variants.size(), 3u);
    EXPECT_EQ (groups[0].sizeLabels, juce::StringArray ({ "Standard", "Lite" }));
    EXPECT_EQ (groups[0].size, "standard"); // the first model's fields
    EXPECT_EQ (groups[1].title, "Other");
    EXPECT_EQ (groups[2].groupKey, "loose|cy|pedal");
    EXPECT_EQ (groups[2].variants.size(), 2u);
    EXPECT_EQ (groups[2].sizeLabels, juce::StringArray ({ "Standard" }));
}
