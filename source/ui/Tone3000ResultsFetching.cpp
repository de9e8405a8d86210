// The results browser's fetches: the first page when the window opens, and "Load 12 More". The
// fetchers run on a detached thread; their results reach the component on the message thread,
// and only while it still exists.

#include <thread>

#include "online/Tone3000Grouping.h"
#include "ui/Tone3000ResultsComponent.h"

namespace rigforge
{
namespace
{
/** Pages in a row that may come back empty while the service still reports more, before
    "Load 12 More" gives up for this press (a service that never stops would keep it busy for
    ever). */
constexpr int kMaxEmptyPagesInARow = 25;

/** Calls `fetchPage` until the new models form at least twelve tones, the service reports no
    more pages, or a page fails (its error is kept; no more pages are asked for then). */
Tone3000ResultsComponent::FetchResult collectTones (const Tone3000ResultsComponent::Fetcher& fetchPage, int startPage,
                                                   juce::String& error)
{
    Tone3000ResultsComponent::FetchResult result;
    result.hasMore = true;
    result.nextPage = startPage;
    int tones = 0;
    int emptyInARow = 0;
    while (tones < Tone3000ResultsComponent::kTonesPerLoad)
    {
        juce::String pageError;
        auto page = fetchPage (pageError);
        if (page.models.empty())
        {
            if (pageError.isNotEmpty())
            {
                error = pageError;
                result.hasMore = false;
                break;
            }
            result.hasMore = page.hasMore;
            result.nextPage = page.nextPage;
            if (! result.hasMore || ++emptyInARow >= kMaxEmptyPagesInARow)
                break;
            continue;
        }
        emptyInARow = 0;
        result.models.insert (result.models.end(), page.models.begin(), page.models.end());
        result.hasMore = page.hasMore;
        result.nextPage = page.nextPage;
        tones = (int) buildTone3000ResultGroups (result.models).size();
        if (! result.hasMore)
            break;
    }
    return result;
}
} // namespace

void Tone3000ResultsComponent::runFetcherAsync (Fetcher fetcher, Completion completion)
{
    juce::Component::SafePointer<Tone3000ResultsComponent> component (this);
    std::thread ([component, fetcher = std::move (fetcher), completion = std::move (completion)]() mutable {
        juce::String error;
        auto result = fetcher ? fetcher (error) : FetchResult {};
        juce::MessageManager::callAsync (
            [component, result = std::move (result), error, completion = std::move (completion)] {
                if (component == nullptr)
                    return;
                if (completion)
                    completion (result, error);
                if (component != nullptr) // the completion may have closed and deleted the window
                    component->clearBusy();
            });
    }).detach();
}

void Tone3000ResultsComponent::startInitialLoad()
{
    if (! firstPageFetcher)
        return;
    setBusy ("Searching Tone3000...", 1);
    runFetcherAsync (firstPageFetcher, [this] (const FetchResult& result, const juce::String& error) {
        finishInitialLoad (result, error);
    });
}

void Tone3000ResultsComponent::finishInitialLoad (const FetchResult& result, const juce::String& error)
{
    if (result.models.empty())
    {
        showMessage ("No downloadable NAM models found.\n\n"
                     + (error.isNotEmpty() ? error : juce::String ("No downloadable NAM models matched those filters.")));
        closeWindow();
        return;
    }
    models = result.models;
    groups = buildTone3000ResultGroups (models);
    hasMore = nextPageFetcher != nullptr && result.hasMore;
    nextPage = result.nextPage;
    updateSummary();
    toneList.updateContent();
    selectToneRow (0);
    if (resultsChangedCallback)
        resultsChangedCallback (models, groups, hasMore, nextPage);
    repaint();
}

void Tone3000ResultsComponent::loadMoreResults()
{
    if (busy || ! nextPageFetcher || ! hasMore)
        return;
    const int row = toneList.getSelectedRow (0);
    const auto keptKey = juce::isPositiveAndBelow (row, (int) groups.size()) ? groups[(size_t) row].groupKey : juce::String();
    setBusy ("Loading 12 More...", 2);
    runFetcherAsync ([fetchPage = nextPageFetcher, startPage = nextPage] (juce::String& error) {
                         return collectTones (fetchPage, startPage, error);
                     },
                     [this, keptKey] (const FetchResult& result, const juce::String& error) {
                         finishLoadMore (result, error, keptKey);
                     });
}

void Tone3000ResultsComponent::finishLoadMore (const FetchResult& result, const juce::String& error,
                                               const juce::String& keptKey)
{
    hasMore = result.hasMore;
    nextPage = result.nextPage;
    if (result.models.empty())
    {
        // The box tells the player there is nothing more to load, so the button says so too
        // (also when the service kept promising pages but sent only empty ones).
        hasMore = false;
        updateButtonStates();
        showMessage (error.isNotEmpty() ? error : juce::String ("No more Tone3000 results are available for this search."));
        return;
    }
    models.insert (models.end(), result.models.begin(), result.models.end());
    groups = buildTone3000ResultGroups (models);
    updateSummary();
    toneList.updateContent();
    selectToneByKey (keptKey);
    if (resultsChangedCallback)
        resultsChangedCallback (models, groups, hasMore, nextPage);
    repaint();
}
} // namespace rigforge
