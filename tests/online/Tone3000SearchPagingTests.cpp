// How result windows fetch pages, against a scripted search: the first page skips pages without
// downloadable models, and the next-page counter follows what the service says comes next.

#include <limits>

#include <gtest/gtest.h>

#include "online/Tone3000SearchPaging.h"

namespace rigforge
{
namespace
{
/** One scripted answer: how many models, and what the page info or error says. */
struct ScriptedPage
{
    int models = 0;
    bool hasMore = false;
    int nextPage = 0; // 0: the asked page + 1
    const char* error = "";
};

// Plays back a scripted list of answers. The nth call gets the nth entry; once the list runs out,
// every further call repeats the last entry, so a one-entry script acts as endless identical
// pages.
class ScriptedSearch
{
public:
    explicit ScriptedSearch (std::vector<ScriptedPage> script) : pages (std::move (script)) {}

    Tone3000SearchCall call()
    {
        // The lambda captures this, so the ScriptedSearch must outlive every call made through the
        // returned function.
        return [this] (const Tone3000SearchRequest& request, juce::String& error, Tone3000PageInfo& page) {
            asked.push_back (request.page);
            queries.add (request.query);
            // asked already holds the current call when the index is taken. With a three-entry
            // script, call 1 reads entry 0 and call 5 reads entry 2.
            const auto answer = pages.at (std::min (asked.size(), pages.size()) - 1);
            // A scripted nextPage of 0 means the asked page + 1, so entry {3, true} asked as page
            // 3 reports next page 4 with more to come.
            page = { request.page, answer.nextPage > 0 ? answer.nextPage : request.page + 1, answer.hasMore };
            error = answer.error;
            std::vector<Tone3000ModelInfo> models ((size_t) answer.models);
            for (auto& m : models)
                m.title = "from page " + juce::String (request.page);
            // On an error the page info is reset to its defaults and the models are dropped, so a
            // failure carries neither.
            if (error.isNotEmpty())
            {
                page = {};
                models.clear();
            }
            return models;
        };
    }

    // asked records each requested page in call order. queries records each query text, so tests
    // can check that only the page changes between calls.
    std::vector<ScriptedPage> pages;
    std::vector<int> asked;
    juce::StringArray queries;
};

// Only the query and page are set; every other request field keeps its default.
Tone3000SearchRequest requestFrom (int page)
{
    Tone3000SearchRequest request;
    request.query = "plexi";
    request.page = page;
    return request;
}

// fetchFirstTone3000Page keeps asking for the following page while a page is empty and says more
// follow. Here pages 1 and 2 are empty and page 3 holds three models, so page 3 is returned with
// its own hasMore and next page 4.
TEST (Tone3000FirstPage, SkipsEmptyPagesUntilOneHoldsModels)
{
    ScriptedSearch search ({ { 0, true }, { 0, true }, { 3, true } });
    juce::String error;
    const auto result = fetchFirstTone3000Page (search.call(), requestFrom (1), error);
    EXPECT_EQ (search.asked, (std::vector<int> { 1, 2, 3 }));
    EXPECT_EQ (search.queries, juce::StringArray ({ "plexi", "plexi", "plexi" })) << "only the page changes";
    ASSERT_EQ (result.models.size(), 3u);
    EXPECT_EQ (result.models[0].title, "from page 3");
    EXPECT_TRUE (result.hasMore);
    EXPECT_EQ (result.nextPage, 4);
    EXPECT_EQ (error, "");
}

// Every case ends with no models and hasMore false. The causes are an empty last page, an error
// whose text reaches the caller, or a next page (1) that is not after the page just asked (1).
TEST (Tone3000FirstPage, StopsAtTheLastPageOrAnError)
{
    struct Case
    {
        std::vector<ScriptedPage> script;
        std::vector<int> asked;
        const char* error;
    };
    const Case cases[] = {
        { { { 0, true }, { 0, false } }, { 1, 2 }, "" },               // last page, still empty
        { { { 0, true }, { 0, true, 0, "HTTP 500" } }, { 1, 2 }, "HTTP 500" }, // an error ends it
        { { { 0, true, 1 } }, { 1 }, "" },                             // a next page that does not move on
        { { { 0, false } }, { 1 }, "" },
    };
    for (const auto& c : cases)
    {
        ScriptedSearch search (c.script);
        juce::String error;
        const auto result = fetchFirstTone3000Page (search.call(), requestFrom (1), error);
        EXPECT_EQ (search.asked, c.asked);
        EXPECT_TRUE (result.models.empty());
        EXPECT_FALSE (result.hasMore);
        EXPECT_EQ (error, c.error);
    }
}

// The one-entry script repeats an empty page with more to come forever. The loop stops after
// exactly kMaxEmptyPages requests.
TEST (Tone3000FirstPage, AServiceOfEndlessEmptyPagesIsGivenUpOn)
{
    ScriptedSearch search ({ { 0, true } });
    juce::String error;
    const auto result = fetchFirstTone3000Page (search.call(), requestFrom (1), error);
    EXPECT_EQ ((int) search.asked.size(), kMaxEmptyPages);
    EXPECT_TRUE (result.models.empty());
    EXPECT_FALSE (result.hasMore);
}

// The counter starts from its constructor's page and ignores the page of the request passed in.
// After each fetch it moves to the next page the service named, so it asks for 2, 3 and 7, and
// after the last page it holds 8.
TEST (Tone3000NextPage, CountsFromItsStartAndFollowsTheService)
{
    // Page 2 says 3 comes next; page 3 jumps to 7 (the service skipped some); page 7 is the last.
    ScriptedSearch search ({ { 2, true }, { 1, true, 7 }, { 4, false } });
    Tone3000NextPageCounter counter (2);
    juce::String error;
    auto first = counter.fetchNext (search.call(), requestFrom (1), error);
    auto second = counter.fetchNext (search.call(), requestFrom (1), error);
    auto third = counter.fetchNext (search.call(), requestFrom (1), error);
    EXPECT_EQ (search.asked, (std::vector<int> { 2, 3, 7 }));
    EXPECT_EQ (first.models.size(), 2u);
    EXPECT_TRUE (first.hasMore);
    EXPECT_EQ (first.nextPage, 3);
    EXPECT_EQ (second.nextPage, 7);
    EXPECT_FALSE (third.hasMore);
    EXPECT_EQ (third.nextPage, 8);
    EXPECT_EQ (counter.nextPage(), 8);
}

// A failed fetch leaves the counter where it was, so the next call asks for page 4 again. The
// second scripted answer carries no error, so error reads "" again.
TEST (Tone3000NextPage, AFailedPageIsAskedForAgainNextTime)
{
    ScriptedSearch search ({ { 0, false, 0, "Request failed" }, { 5, true } });
    Tone3000NextPageCounter counter (4);
    juce::String error;
    const auto failed = counter.fetchNext (search.call(), requestFrom (1), error);
    EXPECT_EQ (error, "Request failed");
    EXPECT_TRUE (failed.models.empty());
    EXPECT_FALSE (failed.hasMore);
    const auto retried = counter.fetchNext (search.call(), requestFrom (1), error);
    EXPECT_EQ (error, "");
    EXPECT_EQ (search.asked, (std::vector<int> { 4, 4 }));
    EXPECT_EQ (retried.models.size(), 5u);
}

// The service names 2 as the next page after fetching page 2. That turns hasMore off, though the
// page's three models are still returned.
TEST (Tone3000NextPage, ANextPageThatDoesNotMoveOnEndsTheResults)
{
    ScriptedSearch search ({ { 3, true, 2 } });
    Tone3000NextPageCounter counter (2);
    juce::String error;
    const auto result = counter.fetchNext (search.call(), requestFrom (1), error);
    EXPECT_EQ (result.models.size(), 3u);
    EXPECT_FALSE (result.hasMore);
}
TEST (Tone3000NextPage, TheLargestPageIsAskedForWithoutCountingPastIt)
{
    // A service may name the largest page an int holds as the next one. While that page is being
    // fetched the counter must not have wrapped round to a negative page.
    constexpr int kLastPage = std::numeric_limits<int>::max();
    Tone3000NextPageCounter counter (kLastPage);
    std::vector<int> asked, countedDuringTheCall;
    // The search reads counter.nextPage() from inside the call, recording what the counter holds
    // while the fetch is under way.
    const Tone3000SearchCall search = [&] (const Tone3000SearchRequest& request, juce::String&, Tone3000PageInfo& page) {
        asked.push_back (request.page);
        countedDuringTheCall.push_back (counter.nextPage());
        page = { request.page, kLastPage, true };
        return std::vector<Tone3000ModelInfo> (2);
    };
    juce::String error;
    const auto result = counter.fetchNext (search, requestFrom (1), error);
    EXPECT_EQ (asked, (std::vector<int> { kLastPage }));
    EXPECT_EQ (countedDuringTheCall, (std::vector<int> { kLastPage }));
    EXPECT_EQ (result.models.size(), 2u);
    EXPECT_FALSE (result.hasMore);
    // The counter stays at the int maximum rather than stepping past it. hasMore is false because
    // the named next page is not after the current one.
    EXPECT_EQ (counter.nextPage(), kLastPage);
}
} // namespace
} // namespace rigforge
