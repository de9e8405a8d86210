// From the header bar's Tone3000 menu to a playing model, against our stand-in service: search,
// the window's first fetch, a chosen tone handed to the window's choice callback (as "Load
// Selected" does), the download, the model load; the same from "Featured" with a model we ship,
// without any network. Also the search windows' fetchers on real answers.

#include <algorithm>
#include <future>

#include "content/assets/AssetKind.h"
#include "content/assets/DefaultModel.h"
#include "online/OnlineTestSupport.h"
#include "online/Tone3000Grouping.h"
#include "ui/Tone3000MenuTestSupport.h"
#include "ui/Tone3000Menu.h"
#include "ui/Tone3000ResultsWindow.h"
#include "support/Waits.h"

namespace rigforge
{
namespace
{
constexpr int kWaitMs = test::kLoadWaitMs;

/** `count` tones; the first `withoutModels` are of another platform, so the search drops them. */
juce::String tonesJson (int count, int withoutModels)
{
    juce::StringArray tones;
    for (int i = 1; i <= count; ++i)
    {
        const auto n = juce::String (i);
        tones.add ("{\"id\": \"" + n + "\", \"title\": \"Paged Tone " + n + "\", \"platform\": \""
                   + (i <= withoutModels ? "other" : "nam") + "\", \"url\": \"/tones/" + n + "\", \"models\": [{\"id\": \"m" + n
                   + "\", \"size\": \"standard\", \"model_url\": \"/downloads/" + n + ".nam\"}]}");
    }
    return "{\"tones\": [" + tones.joinIntoString (", ") + "]}";
}

class Tone3000MenuEndToEnd : public test::OnlineTest
{
public:
    void SetUp() override
    {
        OnlineTest::SetUp();
        bar = std::make_unique<HeaderBar> (*processor, processor->getParameterTree(), nullptr, nullptr);
        bar->tone3000Desktop = recorded.desktop();
    }

    void TearDown() override { bar.reset(); }

    void choose (int id)
    {
        bar->getTone3000Button().onClick();
        recorded.menuChoice (id);
    }

    /** Serves `served` as tone 7's Standard model, then searches for tone 7 from the menu with a
        pasted key (spaces around it, as a paste brings them). */
    void searchForToneSeven (const juce::File& served)
    {
        ASSERT_TRUE (getDefaultModelFile().copyFileTo (served));
        server.configure ("{\"files\": {\"tone-7-standard.nam\": " + juce::JSON::toString (served.getFullPathName()) + "}}");
        choose (Tone3000MenuIds::search);
        test::answerPrompt (recorded, 1, [] (Tone3000SearchAnswers& a) {
            a.token = " test-key ";
            a.query = "Stand-in Tone 7";
        });
    }

    /** What the results window does when it opens: runs its first-page fetch on a worker and
        reports what came back (the browser's own behaviour is tested with it). */
    void runFirstFetch (Tone3000ResultsWindowContent& window)
    {
        ASSERT_TRUE (window.firstPageFetcher);
        juce::String error;
        auto fetch = std::async (std::launch::async, [&] { return window.firstPageFetcher (error); });
        ASSERT_TRUE (test::pumpMessagesUntil ([&] { return fetch.wait_for (std::chrono::milliseconds (0)) == std::future_status::ready; },
                                              kWaitMs));
        const auto result = fetch.get();
        ASSERT_EQ (error, "");
        window.models = result.models;
        window.groups = buildTone3000ResultGroups (result.models);
        window.resultsChanged (window.models, window.groups, result.hasMore, result.nextPage);
    }

    /** "Load Selected" on a tone's variant: the window hands it to its choice callback; then waits
        until the downloaded model has loaded. */
    void loadVariant (const Tone3000ResultsWindowContent& window, const juce::String& title, const juce::String& size)
    {
        const Tone3000ModelInfo* chosen = nullptr;
        for (const auto& group : window.groups)
            for (const auto& variant : group.variants)
                if (group.title == title && variant.size == size)
                    chosen = &variant;
        ASSERT_NE (chosen, nullptr) << title << " " << size;
        window.choice (*chosen);
        ASSERT_TRUE (processor->waitForTone3000Download (kWaitMs));
        ASSERT_TRUE (processor->waitForAssetLoads (kWaitMs)) << processor->getStatusMessage();
    }

    juce::String loadedModelPath()
    {
        const rigforge::StateLock::ScopedLockType lock (processor->getRigState().stateLock);
        return processor->getRigState().assets.ampModel != nullptr ? processor->getRigState().assets.modelPath : juce::String();
    }

    test::RecordingTone3000Desktop recorded;
    std::unique_ptr<HeaderBar> bar;
};

TEST_F (Tone3000MenuEndToEnd, SearchPickAToneAndPlayIt)
{
    const auto served = folder.file ("served.nam");
    searchForToneSeven (served);
    ASSERT_EQ (recorded.windows.size(), 1u);
    auto& window = recorded.windows[0];
    runFirstFetch (window);
    ASSERT_EQ (window.groups.size(), 1u);
    EXPECT_EQ (window.groups[0].variants.size(), 2u);
    EXPECT_EQ (bar->getTone3000SearchCache().models.size(), 2u) << "the window reported its results to the cache";
    EXPECT_EQ (bar->getTone3000SearchCache().query, "Stand-in Tone 7");

    loadVariant (window, "Stand-in Tone 7", "standard");
    EXPECT_EQ (processor->getLoadOutcome (AssetKind::model), LoadOutcome::loaded) << processor->getStatusMessage();
    const juce::File loaded (loadedModelPath());
    EXPECT_EQ (loaded.getParentDirectory(), folder.file ("library/Models"));
    EXPECT_TRUE (loaded.getFileName().startsWith ("Stand-in-Tone-7")) << loaded.getFileName();
    EXPECT_EQ (loaded.loadFileAsString(), served.loadFileAsString());
    EXPECT_EQ (server.requestsTo ("/downloads/tone-7-standard.nam").size(), 1);

    // "Search" again reopens these results without asking the service.
    const auto searches = server.requestsTo ("/api/v1/tones/search").size();
    window.selectionChanged (window.groups[0].groupKey);
    choose (Tone3000MenuIds::search);
    ASSERT_EQ (recorded.windows.size(), 2u);
    EXPECT_EQ (recorded.windows[1].models.size(), 2u);
    EXPECT_EQ (recorded.windows[1].selectedKey, recorded.windows[1].groups.at (0).groupKey);
    EXPECT_FALSE (recorded.windows[1].firstPageFetcher);
    EXPECT_EQ (server.requestsTo ("/api/v1/tones/search").size(), searches);
}

TEST_F (Tone3000MenuEndToEnd, FeaturedPickPlaysWithoutAnyNetwork)
{
    choose (Tone3000MenuIds::featured);
    ASSERT_EQ (recorded.windows.size(), 1u) << (recorded.messages.empty() ? "" : recorded.messages[0].text);
    const auto& window = recorded.windows[0];
    ASSERT_EQ (window.groups.size(), 2u);
    loadVariant (window, "Zarav Clean", "lite");
    EXPECT_EQ (processor->getLoadOutcome (AssetKind::model), LoadOutcome::loaded) << processor->getStatusMessage();
    const juce::File loaded (loadedModelPath());
    EXPECT_EQ (loaded.getParentDirectory(), folder.file ("library/Models"));
    EXPECT_TRUE (loaded.getFileName().containsIgnoreCase ("Zarav")) << loaded.getFileName();
    EXPECT_TRUE (server.requests().isEmpty()) << "a shipped model needs no service";
}

TEST_F (Tone3000MenuEndToEnd, FirstPageSkipsPagesWithoutModelsAndTheNextPageGoesOnFromThere)
{
    // Page size 25: pages 1 and 2 hold only tones of another platform, page 3 the first models.
    server.configure (tonesJson (80, 50));
    setStoredKey ("test-key");
    bar->showTone3000SearchPrompt (true);
    test::answerPrompt (recorded, 1, [] (Tone3000SearchAnswers&) {});
    ASSERT_EQ (recorded.windows.size(), 1u);
    auto& w = recorded.windows[0];

    juce::String error;
    const auto first = w.firstPageFetcher (error);
    EXPECT_EQ (error, "");
    EXPECT_EQ (first.models.size(), 25u);
    EXPECT_EQ (first.models.front().title, "Paged Tone 51");
    EXPECT_TRUE (first.hasMore);
    EXPECT_EQ (first.nextPage, 4);

    const auto next = w.nextPageFetcher (error);
    EXPECT_EQ (error, "");
    EXPECT_EQ (next.models.size(), 5u);
    EXPECT_EQ (next.models.front().title, "Paged Tone 76");
    EXPECT_FALSE (next.hasMore);

    juce::StringArray pages;
    for (const auto& request : server.requestsTo ("/api/v1/tones/search"))
        pages.add (header (request, "query").fromFirstOccurrenceOf ("page=", false, false).upToFirstOccurrenceOf ("&", false, false));
    EXPECT_EQ (pages, juce::StringArray ({ "1", "2", "3", "4" }));
}

TEST_F (Tone3000MenuEndToEnd, AFailedFirstPageReportsTheServicesError)
{
    setStoredKey ("test-key");
    server.setFaults (R"([{"path": "/api/v1/tones/search", "status": 503, "body": "down for maintenance", "times": -1}])");
    bar->showTone3000SearchPrompt (true);
    test::answerPrompt (recorded, 1, [] (Tone3000SearchAnswers&) {});
    juce::String error;
    const auto first = recorded.windows.at (0).firstPageFetcher (error);
    EXPECT_TRUE (first.models.empty());
    EXPECT_EQ (error, "HTTP 503: down for maintenance");
    EXPECT_EQ (server.requestsTo ("/api/v1/tones/search").size(), 1);
}
TEST_F (Tone3000MenuEndToEnd, SearchPickAVariantInTheResultsBrowserAndPlayIt)
{
    const auto served = folder.file ("served.nam");
    searchForToneSeven (served);
    ASSERT_EQ (recorded.windows.size(), 1u);

    // The browser the window would hold, driven as a player drives it: it runs its own first fetch,
    // the player picks the Standard variant and presses "Load Selected".
    juce::StringArray shownMessages;
    const auto previous = Tone3000ResultsComponent::setDefaultDesktop (
        { [&] (const juce::String& title, const juce::String& text) { shownMessages.add (title + ": " + text); },
          [] (const juce::URL&) {} });
    auto browser = makeTone3000ResultsComponent (recorded.windows[0]);
    Tone3000ResultsComponent::setDefaultDesktop (previous);
    ASSERT_TRUE (test::pumpMessagesUntil ([&] { return ! browser->isBusy(); }, kWaitMs));
    ASSERT_TRUE (shownMessages.isEmpty()) << shownMessages.joinIntoString ("\n");
    ASSERT_EQ (browser->getGroups().size(), 1u);
    EXPECT_EQ (bar->getTone3000SearchCache().models.size(), 2u) << "the browser reported its results to the cache";

    const auto& variants = browser->getVariants();
    const auto standard = std::find_if (variants.begin(), variants.end(), [] (const auto& v) { return v.size == "standard"; });
    ASSERT_NE (standard, variants.end());
    browser->getVariantList().selectRow ((int) std::distance (variants.begin(), standard));
    browser->getLoadSelectedButton().onClick();
    ASSERT_TRUE (processor->waitForTone3000Download (kWaitMs));
    ASSERT_TRUE (processor->waitForAssetLoads (kWaitMs)) << processor->getStatusMessage();

    EXPECT_EQ (processor->getLoadOutcome (AssetKind::model), LoadOutcome::loaded) << processor->getStatusMessage();
    EXPECT_EQ (juce::File (loadedModelPath()).loadFileAsString(), served.loadFileAsString());
    EXPECT_EQ (server.requestsTo ("/downloads/tone-7-standard.nam").size(), 1);
}

} // namespace
} // namespace rigforge
