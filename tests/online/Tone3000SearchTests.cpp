// Search against our stand-in service: pages of tones, each tone's models, the filters, the
// grouping for display, and every error the search reports.

#include "online/OnlineTestSupport.h"

using namespace rigforge;
using namespace rigforge::test;

namespace
{
/** `count` tones with ids 1..count, each with one model. */
juce::String tonesJson (int count)
{
    juce::StringArray tones;
    for (int i = 1; i <= count; ++i)
        tones.add ("{\"id\": \"" + juce::String (i) + "\", \"title\": \"T" + juce::String (i) + "\", \"models\": [{\"id\": \"m" + juce::String (i)
                   + "\", \"size\": \"standard\", \"model_url\": \"/downloads/" + juce::String (i) + ".nam\"}]}");
    return "{\"tones\": [" + tones.joinIntoString (", ") + "]}";
}
} // namespace

// SetUp stores a key, so every search is authorised unless a test changes that. error and page are
// members, so each test reads what the latest search wrote.
class Tone3000Search_ : public OnlineTest
{
public:
    void SetUp() override
    {
        OnlineTest::SetUp();
        setStoredKey ("test-key");
    }

    std::vector<Tone3000ModelInfo> search (Tone3000SearchRequest request)
    {
        // searchTone3000 fills error and page through its references and returns the models.
        return processor->searchTone3000 (request, error, page);
    }

    juce::String error;
    Tone3000PageInfo page;
};

// The request has no query, so the sort defaults to trending. Each of the 10 tones on the page
// yields two models, one Standard and one Lite, hence 20 models.
TEST_F (Tone3000Search_, ReturnsOnePageOfModelsThatGroupBackIntoTones)
{
    Tone3000SearchRequest request;
    request.pageSize = 10;
    const auto models = search (request);
    EXPECT_EQ (error, "");
    ASSERT_EQ (models.size(), 20u);
    EXPECT_EQ (page.currentPage, 1);
    EXPECT_EQ (page.nextPage, 2);
    EXPECT_TRUE (page.hasMore);
    EXPECT_EQ (processor->getStatusMessage(), "Tone3000: found 20 downloadable NAM models");
    // Parameters go in the order page, page_size, sort, then the filters, and empty filters are
    // left out.
    EXPECT_EQ (header (server.requestsTo ("/api/v1/tones/search")[0], "query"), "page=1&page_size=10&sort=trending");

    const auto& first = models[0];
    // A model id joins the tone id and the model id with a colon.
    EXPECT_EQ (first.id, "1:101");
    EXPECT_EQ (first.title, "Stand-in Tone 1");
    EXPECT_EQ (first.creatorName, "creator1");
    EXPECT_EQ (first.modelName, "Standard");
    EXPECT_EQ (first.description, "Tone number 1");
    EXPECT_EQ (first.gear, "amp");
    EXPECT_EQ (first.size, "standard");
    EXPECT_EQ (first.makesSummary, "Maker");
    EXPECT_EQ (first.tagsSummary, "clean");
    EXPECT_EQ (first.downloadsCount, 101);
    EXPECT_EQ (first.favoritesCount, 1);
    EXPECT_EQ (first.modelsCount, 2);
    // Site paths from the answer become absolute against the server's address.
    EXPECT_EQ (first.toneUrl, server.siteAddress() + "/tones/1");
    EXPECT_EQ (first.modelUrl, server.siteAddress() + "/downloads/tone-1-standard.nam");

    // Grouping gathers each tone's two size variants back into one group, giving 10 groups with
    // the labels in Standard, Lite order.
    const auto groups = RigforgeAudioProcessor::buildTone3000ResultGroups (models);
    ASSERT_EQ (groups.size(), 10u);
    for (const auto& group : groups)
    {
        EXPECT_EQ (group.variants.size(), 2u);
        EXPECT_EQ (group.sizeLabels, juce::StringArray ({ "Standard", "Lite" }));
    }
    EXPECT_EQ (groups[3].title, "Stand-in Tone 4");

    // Page 3 is the last, and its first tone is 21, consistent with 10 tones per page.
    request.page = 3;
    const auto last = search (request);
    EXPECT_EQ (last.size(), 20u);
    EXPECT_EQ (page.currentPage, 3);
    EXPECT_FALSE (page.hasMore);
    EXPECT_EQ (last.front().id, "21:2101");
}

// The query is trimmed but keeps its case, while gear and size are trimmed and lowercased. Because
// there is a query, the sort becomes best-match. Only lite models are kept, one per tone here.
TEST_F (Tone3000Search_, SendsTheFiltersInOrderAndKeepsOnlyTheChosenSize)
{
    Tone3000SearchRequest request;
    request.query = " Tone ";
    request.gear = " Pedal ";
    request.size = " LITE ";
    request.page = 2;
    request.pageSize = 3;
    const auto models = search (request);
    EXPECT_EQ (header (server.requestsTo ("/api/v1/tones/search")[0], "query"),
               "page=2&page_size=3&sort=best-match&query=Tone&gear=pedal&size=lite");
    ASSERT_EQ (models.size(), 3u);
    for (const auto& model : models)
    {
        EXPECT_EQ (model.size, "lite");
        EXPECT_EQ (model.gear, "pedal");
    }
    EXPECT_EQ (models[0].title, "Stand-in Tone 12");
    EXPECT_EQ (processor->getStatusMessage(), "Tone3000: found 3 downloadable NAM models");
}

// With no pagination in the answer, hasMore is guessed from a full page. At the default page size
// of 25, 25 tones mean more may follow and 24 mean the end. The next page is the asked page + 1
// either way.
TEST_F (Tone3000Search_, GuessesWhetherMoreFollowFromAFullPageWhenNoPaginationIsGiven)
{
    server.configure (R"({"paginationForm": "none"})");
    for (const auto& [count, more] : { std::pair { 25, true }, std::pair { 24, false } })
    {
        server.configure (tonesJson (count));
        const auto models = search ({});
        EXPECT_EQ (models.size(), static_cast<size_t> (count));
        EXPECT_EQ (page.hasMore, more) << count;
        EXPECT_EQ (page.nextPage, 2);
    }
}

// Each pagination form gives page 2 of a 7-tone list at 3 per page, with page 3 next and more to
// follow.
TEST_F (Tone3000Search_, ReadsPaginationFromMetaOrPaginationAndPaginationWins)
{
    server.configure (tonesJson (7));
    for (const auto* form : { "meta", "pagination", "both" })
    {
        server.configure (juce::String ("{\"paginationForm\": \"") + form + "\"}");
        Tone3000SearchRequest request;
        request.pageSize = 3;
        request.page = 2;
        search (request);
        EXPECT_EQ (page.currentPage, 2) << form;
        EXPECT_EQ (page.nextPage, 3) << form;
        EXPECT_TRUE (page.hasMore) << form;
    }

    // Both objects are present here and pagination wins. Its current page 5 of 5 total gives next
    // page 6 and no more, overriding meta's has_more true.
    const auto answer = R"({"data": [], "meta": {"current_page": 1, "next_page": 2, "has_more": true},
                            "pagination": {"current_page": 5, "total_pages": 5}})";
    server.setFaults (juce::String ("[{\"path\": \"/api/v1/tones/search\", \"status\": 200, \"body\": ") + juce::JSON::toString (answer) + "}]");
    search ({});
    EXPECT_EQ (page.currentPage, 5);
    EXPECT_EQ (page.nextPage, 6);
    EXPECT_FALSE (page.hasMore); // the later object decides from its own last page
}

// Tone b is dropped for its platform and the empty-id tone for its missing id. Within tone a, the
// model whose URL matches an earlier one ignoring case is dropped, as is the model with no URL.
TEST_F (Tone3000Search_, KeepsNamTonesOnceEachAndNumbersModelsWithoutIds)
{
    server.configure (R"({"tones": [
        {"id": "a", "title": "Upper", "platform": "NAM", "creator_name": "Cr", "models": [
            {"id": "1", "name": "One", "size": "Standard", "model_url": "https://cdn.test/One.nam"},
            {"id": "2", "name": "Dup", "size": "standard", "model_url": "https://CDN.test/one.NAM"},
            {"name": "NoId", "size": "lite", "model_url": "/downloads/noid.nam"},
            {"id": "4", "name": "NoUrl", "size": "lite", "model_url": ""}]},
        {"id": "b", "title": "Ir", "platform": "ir", "models": [{"id": "1", "model_url": "/downloads/ir.nam"}]},
        {"id": "", "title": "No id", "models": [{"id": "1", "model_url": "/downloads/x.nam"}]},
        {"id": "c", "title": "", "models": [{"model_url": "/downloads/c.nam"}]}
    ]})");
    const auto models = search ({});
    ASSERT_EQ (models.size(), 3u);
    // Of tone a's four models only "1" and NoId are kept. NoId has no id, so it takes 2, its place
    // among the kept models.
    EXPECT_EQ (models[0].id, "a:1");
    EXPECT_EQ (models[0].creatorName, "Cr");
    // Numbering continues across tones: tone c's model is the third kept model, so its id is c:3.
    EXPECT_EQ (models[1].id, "a:2"); // counted across the whole result
    EXPECT_EQ (models[1].modelName, "NoId");
    EXPECT_EQ (models[1].modelUrl, server.siteAddress() + "/downloads/noid.nam");
    EXPECT_EQ (models[2].id, "c:3");
    // Tone c has an empty title and no creator, so it gets the placeholder title and creator.
    EXPECT_EQ (models[2].title, "Untitled Tone");
    EXPECT_EQ (models[2].creatorName, "Unknown Creator");
    // Only tones a and c reach the models endpoint.
    EXPECT_EQ (server.requestsTo ("/api/v1/models").size(), 2); // only the kept tones are asked for models
}

// The fault makes one models request fail. Its tone, tone 1 here, is left out, the others are
// kept, and error stays empty.
TEST_F (Tone3000Search_, AToneWhoseModelsCannotBeHadIsLeftOut)
{
    server.configure (tonesJson (3));
    server.setFaults (R"([{"path": "/api/v1/models", "status": 500, "body": "down"}])");
    const auto models = search ({});
    ASSERT_EQ (models.size(), 2u);
    EXPECT_EQ (models[0].id, "2:m2");
    EXPECT_EQ (error, "");
}

// Each row resets the server, session and key, then sets the status to "before" so the test sees
// the status each outcome writes.
TEST_F (Tone3000Search_, ErrorsAndStatusMessages)
{
    struct Row
    {
        const char* name;
        juce::String key;
        juce::String faults;
        juce::String error;
        juce::String status;
        // A cut answer is found out by its announced length, or, should the connection end
        // before the answer's head arrived, is no answer at all: either outcome says so.
        juce::String otherError = {};
        juce::String otherStatus = {};
    };
    const auto answer = [] (const char* body) {
        return juce::String ("[{\"path\": \"/api/v1/tones/search\", \"status\": 200, \"body\": ") + juce::JSON::toString (body) + "}]";
    };
    // A missing key, an HTTP error, no response or a cut answer set a "search failed" status. An
    // unparsable or malformed answer sets error but leaves the status saying nothing matched.
    const Row rows[] = {
        { "no key", "", "[]", "Token/API key is empty", "Tone3000 search failed: Token/API key is empty" },
        { "service error", "test-key", R"([{"path": "/api/v1/tones/search", "status": 502, "body": "gateway"}])", "HTTP 502: gateway",
          "Tone3000 search failed: HTTP 502: gateway" },
        { "no answer", "test-key", R"([{"path": "/api/v1/tones/search", "drop": true}])", "No response from Tone3000",
          "Tone3000 search failed: No response from Tone3000" },
        { "slow answer", "test-key", R"([{"path": "/api/v1/tones/search", "delayMs": 7000}])", "No response from Tone3000",
          "Tone3000 search failed: No response from Tone3000" },
        { "not JSON", "test-key", answer ("<html>"), "Invalid JSON response", "Tone3000: no downloadable NAM models matched this filter" },
        { "cut answer", "test-key", R"([{"path": "/api/v1/tones/search", "truncateAfter": 12}])",
          "The answer was cut off before all of it arrived",
          "Tone3000 search failed: The answer was cut off before all of it arrived", "No response from Tone3000",
          "Tone3000 search failed: No response from Tone3000" },
        { "answer is an array", "test-key", answer ("[1]"), "Malformed response object",
          "Tone3000: no downloadable NAM models matched this filter" },
        { "no data array", "test-key", answer (R"({"data": {"id": 1}})"), "Response missing data array",
          "Tone3000: no downloadable NAM models matched this filter" },
        { "nothing found", "test-key", answer (R"({"data": []})"), "", "Tone3000: no downloadable NAM models matched this filter" },
        { "nested too deeply", "test-key", answer (("{\"data\": " + std::string (300000, '[')).c_str()), "Invalid JSON response",
          "Tone3000: no downloadable NAM models matched this filter" },
    };
    for (const auto& row : rows)
    {
        SCOPED_TRACE (row.name);
        server.control ("/_control/reset");
        setSession ({}, {});
        setStoredKey (row.key);
        server.setFaults (row.faults);
        processor->setStatusMessage ("before");
        const auto models = search ({});
        EXPECT_TRUE (models.empty());
        // The alternative texts are expected only when the row has them and that alternative error
        // actually occurred; otherwise the row's main texts apply.
        const bool other = row.otherError.isNotEmpty() && error == row.otherError;
        EXPECT_EQ (error, other ? row.otherError : row.error);
        EXPECT_EQ (processor->getStatusMessage(), other ? row.otherStatus : row.status);
    }
}

// With exactly one model, the status uses the singular "model".
TEST_F (Tone3000Search_, OneModelIsReportedInTheSingular)
{
    server.configure (tonesJson (1));
    EXPECT_EQ (search ({}).size(), 1u);
    EXPECT_EQ (processor->getStatusMessage(), "Tone3000: found 1 downloadable NAM model");
}
