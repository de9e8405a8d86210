// The header bar's Tone3000 menu: connecting, the search prompt, the cached search, the featured
// picks and Reset Login, and the result windows they open.

#include "engine/RigforgeAudioProcessor.h"
#include "online/Tone3000Grouping.h"
#include "online/Tone3000SearchGate.h"
#include "online/Tone3000SearchPaging.h"
#include "ui/HeaderBar.h"
#include "ui/Tone3000Menu.h"

namespace rigforge
{
namespace
{
using SafeBar = juce::Component::SafePointer<HeaderBar>;
using Fetcher = Tone3000ResultsComponent::Fetcher;

constexpr const char* kMessageTitle = "Tone3000";
constexpr const char* kSearchResultsTitle = "Tone3000 Search Results";
constexpr const char* kFeaturedTitle = "Tone3000 Featured";
constexpr const char* kToneNoun = "tones";
constexpr const char* kFeaturedNoun = "featured picks";
// The page size a fresh search starts with; a reopened prompt takes the cached request's own
// values instead.
constexpr int kNewSearchPageSize = 50;

// Wraps the processor's search in a call object that holds a reference to the processor. It must
// run only while the processor exists, which gatedFetcher sees to.
Tone3000SearchCall searchCallOf (RigforgeAudioProcessor& processor)
{
    return [&processor] (const Tone3000SearchRequest& request, juce::String& error, Tone3000PageInfo& page) {
        return processor.searchTone3000 (request, error, page);
    };
}

/** A fetcher that reaches the processor only while the header bar that made it exists; once it
    is gone the fetch returns an empty result. */
Fetcher gatedFetcher (std::shared_ptr<Tone3000SearchGate> gate, std::function<Tone3000FetchedPage (juce::String&)> fetch)
{
    // The result is filled inside the gate's runIfOpen call. When the gate is closed, run is never
    // called and a default FetchResult comes back, with error untouched.
    return [sharedGate = std::move (gate), run = std::move (fetch)] (juce::String& error) {
        Tone3000ResultsComponent::FetchResult result;
        sharedGate->runIfOpen ([&] {
            auto page = run (error);
            result = { std::move (page.models), page.hasMore, page.nextPage };
        });
        return result;
    };
}
} // namespace

void HeaderBar::connectTone3000Login()
{
    // Each connection makes a fresh gate, which every fetcher made afterwards shares;
    // disconnectTone3000 closes it.
    tone3000Gate = std::make_shared<Tone3000SearchGate>();
    const SafeBar safe (this);
    // Both callbacks handed to the processor hold a SafePointer, so a call after the header bar is
    // deleted does nothing. The second callback empties the cached search.
    processor.setTone3000LoginDesktop (
        [safe] (const juce::String& title, const juce::String& text) {
            if (safe != nullptr && safe->tone3000Desktop.showMessage)
                safe->tone3000Desktop.showMessage (juce::MessageBoxIconType::InfoIcon, title, text);
        },
        [safe] {
            if (safe != nullptr)
                safe->tone3000Cache.clear();
        });
}

void HeaderBar::disconnectTone3000()
{
    // Waits for a search that is running for one of our windows: it uses the processor, which
    // may go right after us.
    tone3000Gate->close();
    // Empty callbacks leave the processor with nothing that reaches back into this header bar.
    processor.setTone3000LoginDesktop ({}, {});
}

void HeaderBar::showTone3000Menu()
{
    // The token is read under stateLock; a non-empty token counts as connected and decides which
    // menu items are built.
    bool connected = false;
    {
        auto& state = processor.getRigState();
        const rigforge::StateLock::ScopedLockType lock (state.stateLock);
        connected = state.settings.tone3000ApiToken.isNotEmpty();
    }
    const SafeBar safe (this);
    // The menu answers later, so the result goes through a SafePointer and is dropped if the
    // header bar is gone by then.
    tone3000Desktop.showMenu (buildTone3000MenuItems (connected), tone3000Button, [safe] (int result) {
        if (safe != nullptr)
            safe->handleTone3000MenuResult (result);
    });
}

void HeaderBar::handleTone3000MenuResult (int result)
{
    switch (result)
    {
        case Tone3000MenuIds::connect: processor.startTone3000Login(); break;
        // Search reopens the cached results when there are any; otherwise it opens the prompt
        // filled with the cached request.
        case Tone3000MenuIds::search:
            if (tone3000Cache.models.empty())
                showTone3000SearchPrompt (false);
            else
                showTone3000CachedSearchResults();
            break;
        case Tone3000MenuIds::featured: showTone3000FeaturedMenu(); break;
        case Tone3000MenuIds::resetLogin: processor.resetTone3000Login(); break;
        default: break;
    }
}

Tone3000ResultsComponent::ChoiceCallback HeaderBar::tone3000DownloadCallback()
{
    // Like the selection and new-search callbacks below, this checks the SafePointer first, so a
    // results window that outlives the header bar does nothing through it.
    return [safe = SafeBar (this)] (const Tone3000ModelInfo& model) {
        if (safe != nullptr)
            safe->processor.startTone3000Download (model);
    };
}

Tone3000ResultsComponent::SelectionChangedCallback HeaderBar::tone3000SelectionCallback()
{
    // Keeps the selected key in the cache, from where a reopened cached window restores the
    // selection.
    return [safe = SafeBar (this)] (const juce::String& key) {
        if (safe != nullptr)
            safe->tone3000Cache.selectedKey = key;
    };
}

Tone3000ResultsComponent::NewSearchCallback HeaderBar::tone3000NewSearchCallback()
{
    return [safe = SafeBar (this)] {
        if (safe == nullptr)
            return;
        // A new search empties the cache first, then opens the prompt with page 1 and 50 per page
        // rather than the old request.
        safe->tone3000Cache.clear();
        safe->showTone3000SearchPrompt (true);
    };
}

void HeaderBar::showTone3000CachedSearchResults()
{
    const auto& cache = tone3000Cache;
    Fetcher nextPage;
    // A next-page fetcher is made only when the cache says more pages exist, with its counter
    // starting at the cached next page.
    if (cache.hasMore)
    {
        auto counter = std::make_shared<Tone3000NextPageCounter> (cache.nextPage);
        nextPage = gatedFetcher (tone3000Gate, [counter, request = cache.request(), search = searchCallOf (processor)] (juce::String& error) {
            return counter->fetchNext (search, request, error);
        });
    }
    // Each change the window reports, such as extra pages loaded, is written back into the cache,
    // so the next Search shows it again.
    auto resultsChanged = [safe = SafeBar (this)] (const std::vector<Tone3000ModelInfo>& models,
                                                  const std::vector<Tone3000ResultGroupInfo>&, bool hasMore, int next) {
        if (safe == nullptr)
            return;
        safe->tone3000Cache.models = models;
        safe->tone3000Cache.hasMore = hasMore;
        safe->tone3000Cache.nextPage = next;
    };
    // No first-page fetcher is passed: the window starts with the cached models, grouped by
    // buildTone3000ResultGroups, and the cached selection.
    openTone3000ResultsWindow (&tone3000Button, kSearchResultsTitle, cache.models, buildTone3000ResultGroups (cache.models),
                               kToneNoun, tone3000DownloadCallback(), std::move (nextPage), {}, cache.hasMore, cache.nextPage,
                               cache.selectedKey, std::move (resultsChanged), tone3000SelectionCallback(),
                               tone3000NewSearchCallback());
}

void HeaderBar::showTone3000FeaturedMenu()
{
    juce::String error;
    // The featured list is loaded before any window opens. An empty list shows error, or a default
    // message when error is empty.
    auto groups = processor.loadTone3000FeaturedList (error);
    if (groups.empty())
    {
        tone3000Desktop.showMessage (juce::MessageBoxIconType::InfoIcon, kFeaturedTitle,
                                     error.isNotEmpty() ? error
                                                        : juce::String ("No featured Tone3000 NAM models matched the current list."));
        return;
    }
    // Featured picks come as groups only, with no fetchers and no cache callbacks, so they never
    // reach the search cache.
    openTone3000ResultsWindow (&tone3000Button, kFeaturedTitle, {}, std::move (groups), kFeaturedNoun, tone3000DownloadCallback(),
                               {}, {}, false, 2, {}, {}, {}, {});
}

void HeaderBar::showTone3000SearchPrompt (bool newSearch)
{
    Tone3000SearchRequest initial;
    initial.page = 1;
    initial.pageSize = kNewSearchPageSize;
    if (! newSearch)
        initial = tone3000Cache.request();
    // Whether a token is stored decides how the prompt is built.
    const bool connected = storedTone3000Token (processor.getRigState()).isNotEmpty();
    tone3000Desktop.showSearchPrompt (makeTone3000SearchPrompt (connected, initial),
                                      [safe = SafeBar (this)] (int result, const Tone3000SearchAnswers& answers) {
                                          if (safe != nullptr)
                                              safe->finishTone3000SearchPrompt (result, answers);
                                      });
}

void HeaderBar::finishTone3000SearchPrompt (int result, const Tone3000SearchAnswers& answers)
{
    // Any answer other than kShowResults ends here without a search.
    if (result != tone3000prompt::kShowResults)
        return;
    // The token comes from the answers, falling back to the stored one. An empty token stops with
    // a message, and so does one that storeTone3000Token refuses.
    const auto token = tone3000form::chosenToken (answers, storedTone3000Token (processor.getRigState()));
    if (token.isEmpty())
    {
        tone3000Desktop.showMessage (juce::MessageBoxIconType::WarningIcon, kMessageTitle, "Please connect Tone3000 first.");
        return;
    }
    if (! storeTone3000Token (processor.getRigState(), token))
    {
        tone3000Desktop.showMessage (juce::MessageBoxIconType::WarningIcon, kMessageTitle,
                                     "The Tone3000 token holds control characters. Please paste it again.");
        return;
    }
    const auto request = tone3000form::buildRequest (answers);
    // The old cache is emptied before any fetch; it fills again only through resultsChanged,
    // together with this request.
    tone3000Cache.clear();

    // "Load 12 More" goes on from where the first fetch stopped, also when it skipped empty pages.
    auto counter = std::make_shared<Tone3000NextPageCounter> (2);
    auto search = searchCallOf (processor);
    // Both fetchers capture the same counter, request and search call, and both run only through
    // the gate.
    auto firstPage = gatedFetcher (tone3000Gate, [counter, request, search] (juce::String& error) {
        auto page = fetchFirstTone3000Page (search, request, error);
        counter->setNextPage (page.nextPage);
        return page;
    });
    auto nextPage = gatedFetcher (tone3000Gate, [counter, request, search] (juce::String& error) {
        return counter->fetchNext (search, request, error);
    });
    // Stores the request along with the results, so a later Search or reopened prompt reuses the
    // same request.
    auto resultsChanged = [safe = SafeBar (this), request] (const std::vector<Tone3000ModelInfo>& models,
                                                           const std::vector<Tone3000ResultGroupInfo>&, bool hasMore, int next) {
        if (safe == nullptr)
            return;
        auto& cache = safe->tone3000Cache;
        cache.storeRequest (request);
        cache.models = models;
        cache.hasMore = hasMore;
        cache.nextPage = next;
    };
    // The window opens with no models and hasMore false, and fetches its own first page through
    // firstPage.
    openTone3000ResultsWindow (&tone3000Button, kSearchResultsTitle, {}, {}, kToneNoun, tone3000DownloadCallback(),
                               std::move (nextPage), std::move (firstPage), false, 2, {}, std::move (resultsChanged),
                               tone3000SelectionCallback(), tone3000NewSearchCallback());
}

// Packs every argument into one content object. When the desktop has no openResultsWindow hook
// set, nothing opens and the callbacks are dropped.
void HeaderBar::openTone3000ResultsWindow (juce::Component* anchor, const juce::String& title, std::vector<Tone3000ModelInfo> models,
                                           std::vector<Tone3000ResultGroupInfo> groups, const juce::String& countNoun,
                                           Tone3000ResultsComponent::ChoiceCallback choice, Fetcher nextPageFetcher,
                                           Fetcher firstPageFetcher, bool hasMore, int nextPage, const juce::String& selectedKey,
                                           Tone3000ResultsComponent::ResultsChangedCallback resultsChanged,
                                           Tone3000ResultsComponent::SelectionChangedCallback selectionChanged,
                                           Tone3000ResultsComponent::NewSearchCallback newSearch)
{
    Tone3000ResultsWindowContent content { title,          std::move (models),          std::move (groups),
                                           countNoun,      std::move (choice),          std::move (nextPageFetcher),
                                           std::move (firstPageFetcher),                hasMore,
                                           nextPage,       selectedKey,                 std::move (resultsChanged),
                                           std::move (selectionChanged),                std::move (newSearch) };
    if (tone3000Desktop.openResultsWindow)
        tone3000Desktop.openResultsWindow (anchor, std::move (content));
}
} // namespace rigforge
