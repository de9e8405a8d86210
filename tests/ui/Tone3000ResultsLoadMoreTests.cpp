// "Load 12 More": pages are fetched on a worker thread until the new models form twelve tones,
// empty pages are skipped while the service reports more, the selected tone stays selected, and
// a load that brings nothing leaves the results as they were.

#include <gtest/gtest.h>

#include "Tone3000ResultsFixtures.h"

namespace rigforge
{
namespace
{
using namespace rigforge::test;
using FetchResult = Tone3000ResultsComponent::FetchResult;

/** Hands out the canned pages in order and counts the calls; an error page sets the error. */
struct PageScript
{
    // One scripted fetch outcome: the page's result plus the error text the fetcher reports
    // through its out-parameter.
    struct Page { FetchResult result; juce::String error; };
    std::shared_ptr<std::vector<Page>> pages = std::make_shared<std::vector<Page>>();
    std::shared_ptr<std::atomic<int>> calls = std::make_shared<std::atomic<int>> (0);

    Tone3000ResultsComponent::Fetcher fetcher() const
    {
        return [p = pages, c = calls] (juce::String& error) {
            // The post-increment counts every call, including calls past the end of the script.
            // Those extra calls get a default-constructed result and leave the error untouched.
            const int index = (*c)++;
            if (index >= (int) p->size())
                return FetchResult {};
            error = (*p)[(size_t) index].error;
            return (*p)[(size_t) index].result;
        };
    }
};

struct LoadMoreFixture
{
    ScopedRecordedDesktop desktop;
    PageScript script;
    ResultsSetup setup;
    // Holds the arguments of the latest results-changed call, with calls counting how many there
    // were.
    struct Report { int calls = 0; size_t models = 0, groups = 0; bool hasMore = false; int nextPage = 0; };
    std::shared_ptr<Report> report = std::make_shared<Report>();
    std::shared_ptr<juce::StringArray> keys = std::make_shared<juce::StringArray>();

    LoadMoreFixture()
    {
        // Three tones with two sizes each give 6 models in 3 groups. The component starts with
        // more results available and page 2 next.
        setup.models = cannedTones ("First ", 3, 2);
        setup.nextPage = script.fetcher();
        setup.hasMore = true;
        setup.nextPageNumber = 2;
        // Each call overwrites the whole report while carrying the call count forward by one.
        setup.resultsChanged = [r = report] (const auto& m, const auto& g, bool more, int next) {
            *r = { r->calls + 1, m.size(), g.size(), more, next };
        };
        setup.selectionChanged = [k = keys] (const juce::String& key) { k->add (key); };
    }

    void press (Tone3000ResultsComponent& results)
    {
        // The click handler is called directly. If the load never finishes, the ASSERT ends only
        // this helper, and the calling test goes on with a busy component.
        results.getLoadMoreButton().onClick();
        ASSERT_TRUE (pumpMessagesUntil ([&] { return ! results.isBusy(); }));
    }
};

TEST (Tone3000ResultsLoadMore, SkipsEmptyPagesUntilTwelveTonesAndKeepsTheSelection)
{
    LoadMoreFixture f;
    // The brace order fills the models, the has-more flag and the next page number. Page 2 brings
    // 5 tones, the next page is empty, and page 4 brings 8. Since 5 + 8 = 13 reaches twelve, the
    // "Never" page is not fetched, which gives 3 calls.
    f.script.pages->push_back ({ { cannedTones ("Page2 ", 5), true, 3 }, {} });
    f.script.pages->push_back ({ { {}, true, 4 }, {} }); // nothing downloadable on this page
    f.script.pages->push_back ({ { cannedTones ("Page4 ", 8), true, 5 }, {} });
    f.script.pages->push_back ({ { cannedTones ("Never ", 4), true, 6 }, {} });

    auto results = f.setup.make();
    results->getToneList().selectRow (1);
    const auto selectedKey = results->getGroups()[1].groupKey;

    results->getLoadMoreButton().onClick();
    EXPECT_TRUE (results->isBusy());
    EXPECT_EQ (results->getBusyMode(), 2);
    EXPECT_FALSE (results->isInOverlayState());
    EXPECT_EQ (results->getBusyLabel().getText(), "Loading 12 More...");
    EXPECT_EQ (results->getOverlayText().getText(), "Keeping your current results visible while more tones are fetched.");
    // The busy row's rectangle is the one the layout tests derive for a 920-wide window.
    EXPECT_EQ (results->getBusyLabel().getBounds(), juce::Rectangle<int> (26, 72, 148, 22));
    EXPECT_EQ (results->getToneList().getY(), 94); // the lists stay, under the busy row
    EXPECT_FALSE (results->getOverlayTitle().isVisible());
    // Load More is disabled while a load runs, but Close stays enabled.
    EXPECT_FALSE (results->getLoadMoreButton().isEnabled());
    EXPECT_TRUE (results->getCloseButton().isEnabled());

    ASSERT_TRUE (pumpMessagesUntil ([&] { return ! results->isBusy(); }));
    EXPECT_EQ (f.script.calls->load(), 3);
    // Each canned tone here has one size, so the 13 new tones add 13 groups and 13 models.
    EXPECT_EQ (results->getGroups().size(), 3u + 13u);
    EXPECT_EQ (results->getModels().size(), 6u + 13u);
    EXPECT_EQ (results->getSummaryLabel().getText(), "19 results across 16 tones");
    EXPECT_EQ (results->getToneList().getSelectedRow(), 1);
    // The selection callback's last report is the same group key as before, so the load reselects
    // the tone rather than leaving the selection at whatever row number it had.
    EXPECT_EQ (f.keys->strings.getLast(), selectedKey);
    EXPECT_EQ (f.report->calls, 1);
    EXPECT_EQ (f.report->models, 19u);
    EXPECT_EQ (f.report->groups, 16u);
    EXPECT_TRUE (f.report->hasMore);
    // The next page number comes from the last page fetched, not from the number of calls made.
    EXPECT_EQ (f.report->nextPage, 5);
    EXPECT_EQ (results->getNextPage(), 5);
    EXPECT_TRUE (results->getLoadMoreButton().isEnabled());
    EXPECT_EQ (results->getToneList().getY(), 94); // back inside its frame once the busy row is gone
    EXPECT_TRUE (f.desktop.messages->empty());
}

TEST (Tone3000ResultsLoadMore, NewVariantsOfTheSelectedToneAreShown)
{
    LoadMoreFixture f;
    auto extra = cannedModel ("First 1", "feather");
    // The new model is a third size of the already selected tone "First 1". It merges into group
    // 0, and its has-more flag is false.
    f.script.pages->push_back ({ { { extra }, false, 3 }, {} });
    auto results = f.setup.make();
    ASSERT_EQ (results->getVariants().size(), 2u);
    f.press (*results);
    EXPECT_EQ (results->getToneList().getSelectedRow(), 0);
    EXPECT_EQ (results->getVariants().size(), 3u);
    // 94 is the layout's variant-list height for three variants.
    EXPECT_EQ (results->getVariantList().getHeight(), 94);
    EXPECT_FALSE (results->hasMoreResults());
    EXPECT_FALSE (results->getLoadMoreButton().isEnabled());
}

TEST (Tone3000ResultsLoadMore, NothingNewLeavesTheResultsAndTellsWhy)
{
    struct Case { std::vector<PageScript::Page> pages; int calls; juce::String text; };
    // In the first case, an empty page that promises more is followed by one that does not, giving
    // two calls and the "no more" box. In the second case, an error on the first page stops after
    // one call and shows the error text itself.
    const std::vector<Case> cases {
        { { { { {}, true, 3 }, {} }, { { {}, false, 4 }, {} } }, 2, "No more Tone3000 results are available for this search." },
        { { { { {}, true, 3 }, "Request failed" } }, 1, "Request failed" },
    };
    for (const auto& c : cases)
    {
        LoadMoreFixture f;
        *f.script.pages = c.pages;
        auto results = f.setup.make();
        results->getToneList().selectRow (2);
        f.press (*results);
        EXPECT_EQ (f.script.calls->load(), c.calls);
        ASSERT_EQ (f.desktop.messages->size(), 1u);
        EXPECT_EQ (f.desktop.messages->front().title, "Tone3000");
        EXPECT_EQ (f.desktop.messages->front().text, c.text);
        EXPECT_EQ (results->getGroups().size(), 3u);
        EXPECT_EQ (results->getToneList().getSelectedRow(), 2);
        // Since nothing arrived, the results-changed callback is never called.
        EXPECT_EQ (f.report->calls, 0);
        EXPECT_FALSE (results->hasMoreResults());
        EXPECT_FALSE (results->getLoadMoreButton().isEnabled());
    }
}

TEST (Tone3000ResultsLoadMore, AnErrorAfterSomePagesKeepsWhatArrived)
{
    LoadMoreFixture f;
    // 4 tones fall short of twelve, so a second page is fetched, and it fails. Because something
    // did arrive, no box appears, 3 + 4 = 7 groups remain, and the next page stays 3 from the last
    // successful page.
    f.script.pages->push_back ({ { cannedTones ("Got ", 4), true, 3 }, {} });
    f.script.pages->push_back ({ { {}, true, 4 }, "Rate limited" });
    auto results = f.setup.make();
    f.press (*results);
    EXPECT_EQ (results->getGroups().size(), 7u);
    EXPECT_TRUE (f.desktop.messages->empty());
    EXPECT_FALSE (results->hasMoreResults()); // after an error no further page is asked for
    EXPECT_EQ (results->getNextPage(), 3);
}

TEST (Tone3000ResultsLoadMore, AServiceThatOnlySendsEmptyPagesDoesNotKeepTheWindowBusy)
{
    LoadMoreFixture f;
    // A hundred empty pages all promise more. The loader stops after 25 calls, and the next page
    // reported is 27, the number carried by the 25th page (3 + 24).
    for (int i = 0; i < 100; ++i)
        f.script.pages->push_back ({ { {}, true, 3 + i }, {} });
    auto results = f.setup.make();
    f.press (*results);
    EXPECT_EQ (f.script.calls->load(), 25);
    ASSERT_EQ (f.desktop.messages->size(), 1u);
    EXPECT_EQ (f.desktop.messages->front().text, "No more Tone3000 results are available for this search.");
    // The box says there is nothing more, so "Load 12 More" is disabled, although the service
    // still promised more pages.
    EXPECT_FALSE (results->hasMoreResults());
    EXPECT_FALSE (results->getLoadMoreButton().isEnabled());
    EXPECT_EQ (results->getNextPage(), 27);
}
} // namespace
} // namespace rigforge
