// The header bar's Tone3000 menu without a display or a network: its items, what each one opens,
// the search cache behind "Search", the search prompt (as data), its answers, the featured window and what happens once the header bar is gone.

#include "support/TemporaryFolder.h"
#include "ui/Tone3000Menu.h"
#include "ui/Tone3000MenuTestSupport.h"

namespace rigforge
{
namespace
{
using test::RecordingTone3000Desktop;

// Builds a model whose id joins title and size, so two sizes of one title get different ids but
// share toneUrl. For example, ("Plexi One", "lite") gets id "Plexi One:lite" and a toneUrl ending
// in "/tones/Plexi-One", which it shares with ("Plexi One", "standard").
Tone3000ModelInfo model (const juce::String& title, const juce::String& size)
{
    Tone3000ModelInfo m;
    m.id = title + ":" + size;
    m.title = title;
    m.size = size;
    // Spaces in the title become hyphens. That makes "Plexi Two" produce the same address that
    // fillCache stores as selectedKey, so a cached selection can match a group.
    m.toneUrl = "https://example.invalid/tones/" + title.replace (" ", "-");
    m.modelUrl = m.toneUrl + "/" + size + ".nam";
    return m;
}

class Tone3000MenuTest : public ::testing::Test
{
protected:
    Tone3000MenuTest()
    {
        // Every menu, prompt, window and message box the bar shows goes to recorded. Tests read
        // them back from its lists and call its stored callbacks to act as the user.
        bar->tone3000Desktop = recorded.desktop();
        bar->setBounds (0, 0, 933, 122);
    }

    // Sets the API key and replaces the whole online session under the state lock. With the
    // default empty access and refresh tokens, this leaves no session behind.
    void setStoredKey (const juce::String& key, const juce::String& access = {}, const juce::String& refresh = {})
    {
        auto& state = processor.getRigState();
        const rigforge::StateLock::ScopedLockType lock (state.stateLock);
        state.settings.tone3000ApiToken = key;
        state.onlineSession = { access, refresh };
    }

    // Reads the key under the same lock that setStoredKey takes, so it sees a complete write.
    juce::String storedKey()
    {
        const rigforge::StateLock::ScopedLockType lock (processor.getRigState().stateLock);
        return processor.getRigState().settings.tone3000ApiToken;
    }

    // Returns a copy of the session under the lock. A test can compare it after the menu has
    // changed the state.
    OnlineSession session()
    {
        const rigforge::StateLock::ScopedLockType lock (processor.getRigState().stateLock);
        return processor.getRigState().onlineSession;
    }

    /** Opens the menu from its button and picks `id`. */
    void choose (int id)
    {
        // Clicking the button records the menu and its result callback. Passing an id to
        // menuChoice acts as the user's pick.
        bar->getTone3000Button().onClick();
        // Because this is a helper, an ASSERT failure here returns only from choose. The calling
        // test keeps running.
        ASSERT_TRUE (recorded.menuChoice != nullptr);
        recorded.menuChoice (id);
    }

    /** A cache as a finished search leaves it. */
    void fillCache (bool hasMore)
    {
        // Three models over two titles give two tone pages. nextPage 4 and selectedKey are unusual
        // values, so tests can see that they reach the reopened window unchanged.
        auto& cache = bar->getTone3000SearchCache();
        cache.storeRequest ({ "plexi", "Amp", "Lite", "newest", 1, 25 });
        cache.models = { model ("Plexi One", "standard"), model ("Plexi One", "lite"), model ("Plexi Two", "standard") };
        cache.hasMore = hasMore;
        cache.nextPage = 4;
        cache.selectedKey = "https://example.invalid/tones/Plexi-Two";
    }

    // Members are built in declaration order, so processor exists before bar uses it. The
    // unique_ptr lets the last test destroy the bar while recorded still holds the window
    // callbacks.
    RigforgeAudioProcessor processor { ProcessorOptions::isolated() };
    RecordingTone3000Desktop recorded;
    std::unique_ptr<HeaderBar> bar = std::make_unique<HeaderBar> (processor, processor.getParameterTree(), nullptr, nullptr);
};

TEST_F (Tone3000MenuTest, ItemsSayWhetherAKeyIsStored)
{
    struct Case { const char* key; const char* first; bool ticked; };
    // Runs once with no key and once with a key. Only the first item's text and tick may change
    // between the two states.
    for (const auto& c : { Case { "", "Connect to Network", false }, Case { "my-key", "Connected", true } })
    {
        setStoredKey (c.key);
        bar->getTone3000Button().onClick();
        ASSERT_FALSE (recorded.menus.empty());
        const auto& items = recorded.menus.back();
        EXPECT_EQ (recorded.menuAnchor, &bar->getTone3000Button()) << "the menu opens on the Tone3000 button";
        // Five entries: four ids from 1 to 4, plus a separator at index 3 that the test checks
        // only by its flag.
        ASSERT_EQ (items.size(), 5u);
        EXPECT_EQ (items[0].id, 1);
        EXPECT_EQ (items[0].text, c.first);
        EXPECT_EQ (items[0].ticked, c.ticked);
        EXPECT_EQ (items[1].id, 2);
        EXPECT_EQ (items[1].text, "Search");
        EXPECT_EQ (items[2].id, 3);
        EXPECT_EQ (items[2].text, "Featured");
        EXPECT_TRUE (items[3].separator);
        EXPECT_EQ (items[4].id, 4);
        EXPECT_EQ (items[4].text, "Reset Login");
        // Starts at 1 because only the first item may be ticked.
        for (size_t i = 1; i < items.size(); ++i)
            EXPECT_FALSE (items[i].ticked);
    }
}

TEST_F (Tone3000MenuTest, ConnectedOnlySaysSo)
{
    // With a key already stored, Connect starts no login and only shows an informational message.
    setStoredKey ("my-key");
    choose (Tone3000MenuIds::connect);
    EXPECT_FALSE (processor.isTone3000LoginInProgress());
    ASSERT_EQ (recorded.messages.size(), 1u);
    EXPECT_EQ (recorded.messages[0].title, "Tone3000");
    EXPECT_EQ (recorded.messages[0].text, "Tone3000 is connected.\n\nUse Reset Login to reconnect with a different account.");
}

TEST_F (Tone3000MenuTest, DismissingTheMenuDoesNothing)
{
    fillCache (true);
    // Id 0 stands for a dismissed menu. Even with a filled cache, nothing opens.
    choose (0);
    EXPECT_TRUE (recorded.prompts.empty());
    EXPECT_TRUE (recorded.windows.empty());
    EXPECT_TRUE (recorded.messages.empty());
}

TEST_F (Tone3000MenuTest, ResetLoginForgetsTheKeyAndTheCachedSearch)
{
    setStoredKey ("my-key", "at-1", "rt-1");
    fillCache (true);
    // Reset clears the key and the session, and returns the cache to the empty state: no models,
    // an empty query, and nextPage 2, the same next page a fresh search window starts with.
    choose (Tone3000MenuIds::resetLogin);
    EXPECT_EQ (storedKey(), "");
    EXPECT_EQ (session().tone3000AccessToken, "");
    EXPECT_TRUE (bar->getTone3000SearchCache().models.empty());
    EXPECT_EQ (bar->getTone3000SearchCache().query, "");
    EXPECT_EQ (bar->getTone3000SearchCache().nextPage, 2);
    EXPECT_EQ (processor.getStatusMessage(), "Tone3000 login reset (browser session unchanged)");
    ASSERT_EQ (recorded.messages.size(), 1u);
    EXPECT_TRUE (recorded.messages[0].text.startsWith ("Rigforge's Tone3000 login has been reset.\n\n"));

    // Once the cache is empty, Search falls back to the prompt instead of a window.
    choose (Tone3000MenuIds::search);
    EXPECT_EQ (recorded.prompts.size(), 1u) << "with the cache gone, Search asks again";
    EXPECT_TRUE (recorded.windows.empty());
}

TEST_F (Tone3000MenuTest, SearchWithAnEmptyCacheOpensThePrompt)
{
    choose (Tone3000MenuIds::search);
    ASSERT_EQ (recorded.prompts.size(), 1u);
    EXPECT_TRUE (recorded.windows.empty());
    EXPECT_EQ (recorded.prompts[0].title, "Tone3000 NAM Search");
}

TEST_F (Tone3000MenuTest, SearchWithAFilledCacheReopensItsResultsWithoutANewSearch)
{
    fillCache (true);
    // A filled cache makes Search open the results directly, carrying over models, groups,
    // selection, hasMore and nextPage.
    choose (Tone3000MenuIds::search);
    EXPECT_TRUE (recorded.prompts.empty());
    ASSERT_EQ (recorded.windows.size(), 1u);
    const auto& w = recorded.windows[0];
    EXPECT_EQ (recorded.windowAnchors[0], &bar->getTone3000Button());
    EXPECT_EQ (w.title, "Tone3000 Search Results");
    EXPECT_EQ (w.countNoun, "tones");
    EXPECT_EQ (w.models.size(), 3u);
    // Plexi One's two sizes share a tone page, so three models form two groups, and the first
    // group holds two variants.
    ASSERT_EQ (w.groups.size(), 2u) << "grouped by tone page";
    EXPECT_EQ (w.groups[0].variants.size(), 2u);
    EXPECT_EQ (w.selectedKey, "https://example.invalid/tones/Plexi-Two");
    EXPECT_TRUE (w.hasMore);
    EXPECT_EQ (w.nextPage, 4);
    // No first-page fetcher is given because the results already exist. The next-page fetcher is
    // present because hasMore is true.
    EXPECT_FALSE (w.firstPageFetcher) << "a cached window runs no new search";
    EXPECT_TRUE (w.nextPageFetcher);
    EXPECT_TRUE (w.choice && w.resultsChanged && w.selectionChanged && w.newSearch);
}

TEST_F (Tone3000MenuTest, ACachedWindowWithoutMorePagesFetchesNothingMore)
{
    // With hasMore false, the window gets no next-page fetcher at all.
    fillCache (false);
    choose (Tone3000MenuIds::search);
    ASSERT_EQ (recorded.windows.size(), 1u);
    EXPECT_FALSE (recorded.windows[0].nextPageFetcher);
    EXPECT_FALSE (recorded.windows[0].hasMore);
}

TEST_F (Tone3000MenuTest, ACachedWindowKeepsTheCacheUpToDate)
{
    fillCache (true);
    choose (Tone3000MenuIds::search);
    ASSERT_EQ (recorded.windows.size(), 1u);
    auto& w = recorded.windows[0];

    std::vector<Tone3000ModelInfo> more = w.models;
    more.push_back (model ("Plexi Three", "nano"));
    // The arguments are models, groups, hasMore and nextPage. Four models, no more pages and next
    // page 5 should all land in the cache.
    w.resultsChanged (more, {}, false, 5);
    w.selectionChanged ("https://example.invalid/tones/Plexi-Three");
    const auto& cache = bar->getTone3000SearchCache();
    EXPECT_EQ (cache.models.size(), 4u);
    EXPECT_FALSE (cache.hasMore);
    EXPECT_EQ (cache.nextPage, 5);
    EXPECT_EQ (cache.selectedKey, "https://example.invalid/tones/Plexi-Three");
    EXPECT_EQ (cache.query, "plexi") << "the request stays";

    // newSearch empties the cached models but opens the prompt with fresh defaults, not the cached
    // request.
    w.newSearch();
    EXPECT_TRUE (cache.models.empty()) << "a new search clears the cache";
    ASSERT_EQ (recorded.prompts.size(), 1u);
    EXPECT_EQ (recorded.prompts[0].initial.query, "") << "and starts empty";
    EXPECT_EQ (recorded.prompts[0].initial.gear, "Any");
}

TEST_F (Tone3000MenuTest, PromptAsksForAKeyOnlyWithoutAStoredOne)
{
    for (const bool connected : { false, true })
    {
        // Keys are trimmed: "   " counts as no key, while "  my-key " counts as a stored one.
        setStoredKey (connected ? "  my-key " : "   ");
        // Passing true asks for a fresh prompt. ReopeningThePromptShowsThePreviousValues shows
        // that false refills the previous answers.
        bar->showTone3000SearchPrompt (true);
        const auto& content = recorded.prompts.back();
        EXPECT_EQ (content.title, "Tone3000 NAM Search");
        EXPECT_EQ (content.message,
                   connected ? "Search Tone3000 NAMs by tone, creator, brand, or tags. Your saved Tone3000 login will be reused."
                             : "Connect with your Tone3000 API key, then search Tone3000 NAMs by tone, creator, brand, or tags.");
        // The token field appears only when no key is stored.
        EXPECT_EQ (content.initial.hasTokenField, ! connected);

    }
}

TEST_F (Tone3000MenuTest, AnswerWithoutAKeyOnlyWarns)
{
    bar->showTone3000SearchPrompt (true);
    // Button 1 accepts the answers. With no stored key and a whitespace-only token, the answer
    // only warns, opens nothing and stores nothing.
    test::answerPrompt (recorded, 1, [] (Tone3000SearchAnswers& a) { a.token = "   "; a.query = "plexi"; });
    ASSERT_EQ (recorded.messages.size(), 1u);
    EXPECT_EQ (recorded.messages[0].icon, juce::MessageBoxIconType::WarningIcon);
    EXPECT_EQ (recorded.messages[0].title, "Tone3000");
    EXPECT_EQ (recorded.messages[0].text, "Please connect Tone3000 first.");
    EXPECT_TRUE (recorded.windows.empty());
    EXPECT_EQ (storedKey(), "");
}

TEST_F (Tone3000MenuTest, CancelDoesNothing)
{
    bar->showTone3000SearchPrompt (true);
    // Button 0 cancels, so even a typed key is not stored.
    test::answerPrompt (recorded, 0, [] (Tone3000SearchAnswers& a) { a.token = "new-key"; });
    EXPECT_TRUE (recorded.windows.empty());
    EXPECT_TRUE (recorded.messages.empty());
    EXPECT_EQ (storedKey(), "");
}

TEST_F (Tone3000MenuTest, AnswerStoresTheKeyAndOpensASearchWindow)
{
    // Starts with no key but an old session, to show that a newly pasted key drops that session.
    setStoredKey ({}, "at-old", "rt-old");
    fillCache (true);
    bar->showTone3000SearchPrompt (true);
    test::answerPrompt (recorded, 1, [] (Tone3000SearchAnswers& a) {
        a.token = "  pasted-key  ";
        a.quickStart = "Clean Amps";
    });
    // The pasted key is trimmed before it is stored.
    EXPECT_EQ (storedKey(), "pasted-key");
    EXPECT_EQ (session().tone3000AccessToken, "") << "a new key starts without the old session";
    EXPECT_TRUE (bar->getTone3000SearchCache().models.empty()) << "the old search is forgotten";

    ASSERT_EQ (recorded.windows.size(), 1u);
    const auto& w = recorded.windows[0];
    EXPECT_EQ (recorded.windowAnchors[0], &bar->getTone3000Button());
    EXPECT_EQ (w.title, "Tone3000 Search Results");
    EXPECT_EQ (w.countNoun, "tones");
    EXPECT_TRUE (w.models.empty());
    EXPECT_TRUE (w.groups.empty());
    EXPECT_FALSE (w.hasMore);
    // A fresh search window starts on page 2 with a first-page fetcher, so the window itself runs
    // the first request.
    EXPECT_EQ (w.nextPage, 2);
    EXPECT_EQ (w.selectedKey, "");
    EXPECT_TRUE (w.firstPageFetcher && w.nextPageFetcher && w.choice && w.resultsChanged && w.selectionChanged && w.newSearch);

    // The same key pasted again keeps the session it has by then.
    setStoredKey ("pasted-key", "at-new", "rt-new");
    bar->showTone3000SearchPrompt (true);
    EXPECT_FALSE (recorded.prompts.back().initial.hasTokenField);
    // This prompt has no token field, so accepting it keeps the stored key and its current
    // session.
    test::answerPrompt (recorded, 1, [] (Tone3000SearchAnswers&) {});
    EXPECT_EQ (session().tone3000AccessToken, "at-new");
    EXPECT_EQ (recorded.windows.size(), 2u);
}

TEST_F (Tone3000MenuTest, ReopeningThePromptShowsThePreviousValues)
{
    setStoredKey ("my-key");
    bar->showTone3000SearchPrompt (true);
    test::answerPrompt (recorded, 1, [] (Tone3000SearchAnswers& a) {
        // The query is trimmed on the way into the cache, so "  bassman " comes back as "bassman".
        a.query = "  bassman ";
        a.sort = "Most Downloaded";
        a.gear = "Full Rig";
        a.size = "Feather";
    });
    ASSERT_EQ (recorded.windows.size(), 1u);
    // The window reports its first page; that is when the search is cached.
    recorded.windows[0].resultsChanged ({ model ("Bassman", "feather") }, {}, true, 3);

    bar->showTone3000SearchPrompt (false);
    const auto& again = recorded.prompts.back().initial;
    EXPECT_EQ (again.query, "bassman");
    EXPECT_EQ (again.sort, "Most Downloaded");
    EXPECT_EQ (again.gear, "Full Rig");
    EXPECT_EQ (again.size, "Feather");
    // The fields were set one by one rather than through a preset, so the quick start reads
    // "Custom".
    EXPECT_EQ (again.quickStart, "Custom");

    // true starts over with defaults, such as an empty query and sort "Auto", while the cache is
    // still filled.
    bar->showTone3000SearchPrompt (true);
    EXPECT_EQ (recorded.prompts.back().initial.query, "") << "a new search starts empty";
    EXPECT_EQ (recorded.prompts.back().initial.sort, "Auto");
}

TEST_F (Tone3000MenuTest, AnUnreadableFeaturedListShowsItsError)
{
    test::TemporaryFolder folder;
    // Broken JSON makes loading fail. Calling the loader directly gives the exact error text the
    // menu must show.
    folder.write ("featured.json", "{ this is not json");
    processor.setTone3000ResourceFolder (folder.path());
    juce::String expected;
    ASSERT_TRUE (processor.loadTone3000FeaturedList (expected).empty());
    ASSERT_TRUE (expected.isNotEmpty());

    // On a failed load, Featured shows that error in an info box instead of a window.
    choose (Tone3000MenuIds::featured);
    EXPECT_TRUE (recorded.windows.empty());
    ASSERT_EQ (recorded.messages.size(), 1u);
    EXPECT_EQ (recorded.messages[0].icon, juce::MessageBoxIconType::InfoIcon);
    EXPECT_EQ (recorded.messages[0].title, "Tone3000 Featured");
    EXPECT_EQ (recorded.messages[0].text, expected);
}

TEST_F (Tone3000MenuTest, FeaturedPicksOpenInAWindowOfTheirOwn)
{
    choose (Tone3000MenuIds::featured); // the list we ship, found beside the build
    // Streaming messages[0] is reached only when the list is not empty, and then its text explains
    // the failure.
    ASSERT_TRUE (recorded.messages.empty()) << recorded.messages[0].text;
    ASSERT_EQ (recorded.windows.size(), 1u);
    const auto& w = recorded.windows[0];
    EXPECT_EQ (w.title, "Tone3000 Featured");
    EXPECT_EQ (w.countNoun, "featured picks");
    EXPECT_TRUE (w.models.empty());
    // The featured window gets its groups directly, with an empty model list.
    EXPECT_EQ (w.groups.size(), 2u);
    EXPECT_FALSE (w.hasMore);
    EXPECT_EQ (w.nextPage, 2);
    EXPECT_TRUE (w.choice);
    // Only choice is wired. Featured picks are not fetched, paged or cached.
    EXPECT_FALSE (w.firstPageFetcher || w.nextPageFetcher || w.resultsChanged || w.selectionChanged || w.newSearch);
}

TEST_F (Tone3000MenuTest, WindowCallbacksDoNothingOnceTheHeaderBarIsGone)
{
    setStoredKey ("my-key");
    // Any search that did run would fail and change the status message, so an unchanged status
    // proves none ran.
    processor.setTone3000SiteAddress ("http://127.0.0.1:9"); // nothing listens; a call would fail and say so
    fillCache (true);
    choose (Tone3000MenuIds::search);
    bar->showTone3000SearchPrompt (true);
    test::answerPrompt (recorded, 1, [] (Tone3000SearchAnswers&) {});
    // Two windows: the cached one from Search and the fresh one from the prompt answer.
    ASSERT_EQ (recorded.windows.size(), 2u);
    const auto statusBefore = processor.getStatusMessage();

    // Destroying the bar leaves each window callback recorded. Every call below must then do
    // nothing.
    bar.reset();
    for (auto& w : recorded.windows)
    {
        // The fresh window has no models, so a newly made model is passed to its choice callback.
        w.choice (w.models.empty() ? model ("Gone", "lite") : w.models[0]);
        w.resultsChanged ({ model ("Gone", "lite") }, {}, true, 9);
        w.selectionChanged ("key");
        w.newSearch();
        // Only fetchers the window holds are called. The cached window has no first-page fetcher.
        for (auto* fetcher : { &w.firstPageFetcher, &w.nextPageFetcher })
            if (*fetcher)
            {
                juce::String error;
                const auto result = (*fetcher) (error);
                EXPECT_TRUE (result.models.empty());
                EXPECT_FALSE (result.hasMore);
                // After the bar is gone, a fetcher returns an empty result and sets no error.
                EXPECT_EQ (error, "");
            }
    }
    EXPECT_FALSE (processor.isTone3000DownloadInProgress());
    EXPECT_EQ (processor.getStatusMessage(), statusBefore) << "no download and no search was started";
    EXPECT_EQ (recorded.prompts.size(), 1u) << "no new prompt";
}

} // namespace
} // namespace rigforge
