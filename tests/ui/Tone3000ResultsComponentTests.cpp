// The results browser's behaviour on the message thread: what it shows at start, the variant
// order, which buttons work in which state, the first load and "Load 12 More" on a worker thread
// (fetchers are plain lambdas), and a window that goes away while a fetch runs.

#include <gtest/gtest.h>

#include "Tone3000ResultsFixtures.h"
#include "support/UiTestSupport.h"

namespace rigforge
{
namespace
{
using namespace rigforge::test;
using FetchResult = Tone3000ResultsComponent::FetchResult;

TEST (Tone3000ResultsComponent, SummaryCountsVariantsAndTones)
{
    ScopedRecordedDesktop desktop;
    ResultsSetup setup;
    // Three tones of two variants plus one Pedal model give 7 models over 4 tones.
    setup.models = cannedTones ("Amp ", 3, 2);
    setup.models.push_back (cannedModel ("Pedal", "lite"));
    auto results = setup.make();
    EXPECT_EQ (results->getSummaryLabel().getText(), "7 results across 4 tones");
    EXPECT_EQ (results->getTitleLabel().getText(), "Tone3000 Search Results");

    // countNoun replaces "tones" in the summary, while the counts stay the same.
    setup.countNoun = "featured picks";
    setup.title = "Tone3000 Featured";
    EXPECT_EQ (setup.make()->getSummaryLabel().getText(), "7 results across 4 featured picks");

    setup.models.clear();
    auto empty = setup.make();
    // With no models, the summary counts zero, nothing is selected and Load Selected stays
    // disabled.
    EXPECT_EQ (empty->getSummaryLabel().getText(), "0 results across 0 featured picks");
    EXPECT_EQ (empty->getDetailsTitle().getText(), "No results selected");
    EXPECT_FALSE (empty->getLoadSelectedButton().isEnabled());
}

TEST (Tone3000ResultsComponent, TonesAreListedInArrivalOrderWithTheirDetails)
{
    ScopedRecordedDesktop desktop;
    ResultsSetup setup;
    // Groups keep first-arrival order rather than alphabetical order. The second Zeta model joins
    // the first Zeta group, so four models give three rows.
    setup.models = { cannedModel ("Zeta"), cannedModel ("Alpha"), cannedModel ("Zeta", "lite"), cannedModel ("Mid") };
    // A whitespace-only description counts as missing and shows the fallback text.
    setup.models[1].description = "  ";
    auto results = setup.make();
    ASSERT_EQ (results->getNumRows(), 3);
    EXPECT_EQ (results->getGroups()[0].title, "Zeta");
    EXPECT_EQ (results->getGroups()[1].title, "Alpha");
    EXPECT_EQ (results->getGroups()[2].title, "Mid");

    EXPECT_EQ (results->getToneList().getSelectedRow(), 0);
    EXPECT_EQ (results->getDetailsTitle().getText(), "Zeta");
    // The meta line joins its parts with "  |  ". The Zeta group holds standard and lite, which
    // gives "Standard, Lite" and "2 models".
    EXPECT_EQ (results->getDetailsMeta().getText(), "creator-Zeta  |  amp  |  Standard, Lite  |  2 models  |  120 dl / 7 fav");
    EXPECT_EQ (results->getDescription().getText(), "The Zeta captured clean and pushed.");

    results->getToneList().selectRow (1);
    EXPECT_EQ (results->getDetailsTitle().getText(), "Alpha");
    EXPECT_EQ (results->getDescription().getText(), "No description provided for this tone.");
}

TEST (Tone3000ResultsComponent, VariantsAreSortedByLabelThenTitleThenArrival)
{
    ScopedRecordedDesktop desktop;
    ResultsSetup setup;
    const juce::String url = "https://example.invalid/tones/jcm";
    // The models arrive as lite, feather, standard but are expected sorted by label: Feather,
    // Lite, Standard.
    setup.models = { cannedModel ("Marshall", "lite", "JCM800", url), cannedModel ("Marshall", "feather", "JCM800", url),
                     cannedModel ("Marshall", "standard", "JCM800", url) };
    auto results = setup.make();
    const auto& variants = results->getVariants();
    ASSERT_EQ (variants.size(), 3u);
    EXPECT_EQ (tone3000VariantLabel (variants[0]), "Feather - JCM800");
    EXPECT_EQ (tone3000VariantLabel (variants[1]), "Lite - JCM800");
    EXPECT_EQ (tone3000VariantLabel (variants[2]), "Standard - JCM800");
    EXPECT_EQ (results->getChosenVariant()->size, "feather"); // the first row is chosen

    // Equal labels: by display title, then in arrival order.
    auto zed = cannedModel ("Zed", "lite", "zed", url);
    auto amp1 = cannedModel ("Amp", "lite", "", url);
    // amp2 differs from amp1 only in id. Arrival order alone decides between them, and both must
    // come before zed.
    auto amp2 = amp1;
    amp2.id = "second";
    setup.models = { zed, amp1, amp2 };
    auto tied = setup.make();
    ASSERT_EQ (tied->getVariants().size(), 3u);
    EXPECT_EQ (tied->getVariants()[0].id, amp1.id);
    EXPECT_EQ (tied->getVariants()[1].id, "second");
    EXPECT_EQ (tied->getVariants()[2].id, zed.id);
}

TEST (Tone3000ResultsComponent, VariantListHeightAndVisibilityFollowTheCount)
{
    ScopedRecordedDesktop desktop;
    struct Case { int variants, height; };
    // The list grows with the variant count. 7 and 8 variants both give 188, so the height stops
    // growing by then.
    for (const auto& c : std::vector<Case> { { 2, 84 }, { 5, 154 }, { 7, 188 }, { 8, 188 } })
    {
        ResultsSetup setup;
        setup.models = cannedTones ("Amp ", 1, c.variants);
        auto results = setup.make();
        EXPECT_TRUE (results->areVariantsShown());
        EXPECT_TRUE (results->getVariantList().isVisible() && results->getVariantsLabel().isVisible());
        EXPECT_EQ (results->getVariantList().getHeight(), c.height) << c.variants;
        EXPECT_EQ (results->getVariantList().getModel()->getNumRows(), c.variants);
    }

    ResultsSetup single;
    single.models = cannedTones ("Amp ", 1, 1);
    auto results = single.make();
    // A tone with one variant hides the variant list and its label.
    EXPECT_FALSE (results->areVariantsShown());
    EXPECT_FALSE (results->getVariantList().isVisible());
    EXPECT_FALSE (results->getVariantsLabel().isVisible());
    // With the variant list hidden, the description moves up to 10 px below the meta line.
    EXPECT_EQ (results->getDescriptionLabel().getY(), results->getDetailsMeta().getBottom() + 10);
    EXPECT_TRUE (results->getLoadSelectedButton().isEnabled()); // its one variant is still chosen
}

TEST (Tone3000ResultsComponent, InitialSelectionKeyPicksTheToneAndReportsIt)
{
    ScopedRecordedDesktop desktop;
    ResultsSetup setup;
    setup.models = cannedTones ("Amp ", 4);
    auto keys = std::make_shared<juce::StringArray>();
    // Recording into a shared array lets the test read the keys after the lambda has been copied
    // into the component.
    setup.selectionChanged = [keys] (const juce::String& key) { keys->add (key); };
    const auto groups = buildTone3000ResultGroups (setup.models);

    // The initial key selects the matching group and reports it through selectionChanged while the
    // component is built.
    setup.selectedKey = groups[2].groupKey;
    auto results = setup.make();
    EXPECT_EQ (results->getToneList().getSelectedRow(), 2);
    ASSERT_FALSE (keys->isEmpty());
    EXPECT_EQ (keys->strings.getLast(), groups[2].groupKey);

    // An empty key, an unknown key or a key in different case all fall back to row 0, so matching
    // is case-sensitive.
    for (const auto& key : { juce::String(), juce::String ("no such tone"), groups[2].groupKey.toUpperCase() })
    {
        setup.selectedKey = key;
        EXPECT_EQ (setup.make()->getToneList().getSelectedRow(), 0) << key;
    }
}

struct ButtonStates
{
    bool loadSelected, openPage, newSearch, loadMore, close;
};

ButtonStates statesOf (Tone3000ResultsComponent& r)
{
    return { r.getLoadSelectedButton().isEnabled(), r.getOpenTonePageButton().isEnabled(), r.getNewSearchButton().isEnabled(),
             r.getLoadMoreButton().isEnabled(), r.getCloseButton().isEnabled() };
}

void expectStates (Tone3000ResultsComponent& r, ButtonStates e, const char* what)
{
    // Each flag is compared separately and tagged with what, so a failure names both the state and
    // the button.
    const auto a = statesOf (r);
    EXPECT_EQ (a.loadSelected, e.loadSelected) << what;
    EXPECT_EQ (a.openPage, e.openPage) << what;
    EXPECT_EQ (a.newSearch, e.newSearch) << what;
    EXPECT_EQ (a.loadMore, e.loadMore) << what;
    EXPECT_EQ (a.close, e.close) << what;
}

TEST (Tone3000ResultsComponent, FeaturedWindowHasNoFetchingButtonsAndIsNeverBusy)
{
    ScopedRecordedDesktop desktop;
    ResultsSetup featured;
    featured.title = "Tone3000 Featured";
    featured.countNoun = "featured picks";
    featured.models = cannedTones ("Pick ", 3);
    featured.choice = [] (const Tone3000ModelInfo&) {};
    // Without a next-page fetcher, hasMore is ignored and hasMoreResults stays false.
    featured.hasMore = true; // ignored without a next-page fetcher
    auto results = featured.make();
    // Empty bounds mean the button was given no space in the layout.
    EXPECT_TRUE (results->getLoadMoreButton().getBounds().isEmpty());
    EXPECT_TRUE (results->getNewSearchButton().getBounds().isEmpty());
    EXPECT_FALSE (results->hasMoreResults());
    expectStates (*results, { true, true, false, false, true }, "featured");
    EXPECT_FALSE (results->isBusy());
    // Pumps messages for 20 ms to show that no delayed fetch makes the window busy later.
    juce::MessageManager::getInstance()->runDispatchLoopUntil (20);
    EXPECT_FALSE (results->isBusy());
    EXPECT_FALSE (results->getBusyLabel().isVisible() || results->getProgressBar().isVisible());
}

TEST (Tone3000ResultsComponent, ButtonsFollowTheCallbacksAndTheChosenVariant)
{
    ScopedRecordedDesktop desktop;
    ResultsSetup search;
    search.models = cannedTones ("Amp ", 2);
    // A whitespace-only page address counts as no page, so Open Tone Page is disabled while this
    // tone is selected.
    search.models[1].toneUrl = "   ";
    search.models[1].title = "No page";
    search.nextPage = [] (juce::String&) { return FetchResult {}; };
    search.newSearch = [] {};
    search.hasMore = true;
    auto results = search.make();
    EXPECT_FALSE (results->getLoadMoreButton().getBounds().isEmpty());
    EXPECT_FALSE (results->getNewSearchButton().getBounds().isEmpty());
    expectStates (*results, { true, true, true, true, true }, "search with more pages");

    results->getToneList().selectRow (1);
    expectStates (*results, { true, false, true, true, true }, "a variant without a tone page");

    search.hasMore = false;
    // Building again with hasMore false leaves every button enabled except Load More.
    expectStates (*search.make(), { true, true, true, false, true }, "no more pages");
}

TEST (Tone3000ResultsComponent, FirstLoadShowsTheOverlayThenTheResults)
{
    ScopedRecordedDesktop desktop;
    // The gate holds the fetcher on its worker thread until open is set. That freezes the window
    // in its first-load state.
    FetchGate gate;
    FetchResult page;
    page.models = cannedTones ("Found ", 3, 2);
    page.hasMore = true;
    page.nextPage = 3;
    ResultsSetup search;
    search.firstPage = gate.fetcher (page);
    search.nextPage = [] (juce::String&) { return FetchResult {}; };
    search.newSearch = [] {};
    struct Report { int calls = 0; size_t models = 0, groups = 0; bool hasMore = false; int nextPage = 0; };
    auto report = std::make_shared<Report>();
    // The report counts calls and keeps the last values, so the test can tell that exactly one
    // report arrived.
    search.resultsChanged = [report] (const auto& m, const auto& g, bool more, int next) {
        *report = { report->calls + 1, m.size(), g.size(), more, next };
    };
    auto results = search.make();

    EXPECT_TRUE (results->isBusy());
    // Busy mode 1 is the mode this first load sets. While in it, the overlay replaces the list,
    // and only Close works.
    EXPECT_EQ (results->getBusyMode(), 1);
    EXPECT_TRUE (results->isInOverlayState());
    EXPECT_EQ (results->getSummaryLabel().getText(), "Fetching Tone3000 results...");
    EXPECT_EQ (results->getOverlayTitle().getText(), "Searching Tone3000...");
    EXPECT_EQ (results->getOverlayText().getText(), "Gathering tones, grouping packs, and preparing the results list.");
    EXPECT_TRUE (results->getOverlayTitle().isVisible() && results->getOverlayText().isVisible());
    EXPECT_TRUE (results->getToneList().getBounds().isEmpty());
    EXPECT_TRUE (results->getBusyLabel().getBounds().isEmpty());
    EXPECT_FALSE (results->getToneList().isEnabled());
    expectStates (*results, { false, false, false, false, true }, "first load");

    // Releasing the gate lets the worker return. The result is applied on the message thread,
    // which the pump then runs.
    gate.open->store (true);
    ASSERT_TRUE (pumpMessagesUntil ([&] { return ! results->isBusy(); }));
    EXPECT_FALSE (results->getOverlayTitle().isVisible());
    EXPECT_EQ (results->getSummaryLabel().getText(), "6 results across 3 tones");
    EXPECT_EQ (results->getToneList().getSelectedRow(), 0);
    EXPECT_EQ (report->calls, 1);
    EXPECT_EQ (report->models, 6u);
    EXPECT_EQ (report->groups, 3u);
    EXPECT_TRUE (report->hasMore);
    EXPECT_EQ (report->nextPage, 3);
    EXPECT_TRUE (results->getToneList().isEnabled());
    expectStates (*results, { true, true, true, true, true }, "after the first load");
}

TEST (Tone3000ResultsComponent, FirstLoadWithoutNextPageFetcherReportsNoMore)
{
    ScopedRecordedDesktop desktop;
    ResultsSetup search;
    // The fetched page claims more pages after page 5.
    search.firstPage = [] (juce::String&) { return FetchResult { cannedTones ("A", 2), true, 5 }; };
    auto more = std::make_shared<int> (-1);
    search.resultsChanged = [more] (const auto&, const auto&, bool hasMore, int) { *more = hasMore ? 1 : 0; };
    auto results = search.make();
    ASSERT_TRUE (pumpMessagesUntil ([&] { return ! results->isBusy(); }));
    // Without a next-page fetcher, that claim is dropped both in the report and in hasMoreResults.
    EXPECT_EQ (*more, 0);
    EXPECT_FALSE (results->hasMoreResults());
}

TEST (Tone3000ResultsComponent, EmptyFirstLoadShowsTheBoxAndClosesTheWindow)
{
    struct Case { juce::String error, text; };
    // A fetch error is appended to the message. With no error, the message explains that no models
    // matched the filters.
    for (const auto& c : std::vector<Case> {
             { "Request failed", "No downloadable NAM models found.\n\nRequest failed" },
             { "", "No downloadable NAM models found.\n\nNo downloadable NAM models matched those filters." } })
    {
        ScopedRecordedDesktop desktop;
        ResultsSetup search;
        search.firstPage = [e = c.error] (juce::String& error) { error = e; return FetchResult {}; };
        juce::DialogWindow window ("Tone3000 Search Results", juce::Colour (0xff0e1218), true, false);
        // release hands the component to the window, because setContentOwned with true makes the
        // window delete it.
        auto* results = search.make().release();
        window.setContentOwned (results, true);
        window.setVisible (true);
        ASSERT_TRUE (pumpMessagesUntil ([&] { return ! desktop.messages->empty(); }));
        EXPECT_EQ (desktop.messages->front().title, "Tone3000");
        EXPECT_EQ (desktop.messages->front().text, c.text);
        // An empty first load both shows the box and hides its window.
        EXPECT_FALSE (window.isVisible());
    }
}

TEST (Tone3000ResultsComponent, ComponentDeletedDuringAFetchIgnoresTheResult)
{
    ScopedRecordedDesktop desktop;
    FetchGate gate;
    ResultsSetup search;
    search.firstPage = gate.fetcher (FetchResult { cannedTones ("Late ", 2), false, 2 });
    auto reported = std::make_shared<int> (0);
    search.resultsChanged = [reported] (const auto&, const auto&, bool, int) { ++*reported; };

    auto results = search.make();
    ASSERT_TRUE (results->isBusy());
    // Deletes the component while its fetch is still held at the gate.
    results.reset();
    gate.open->store (true);
    // Waits on the gate's return count, because the component it would otherwise watch no longer
    // exists.
    ASSERT_TRUE (pumpMessagesUntil ([&] { return gate.returned->load() == 1; }));
    juce::MessageManager::getInstance()->runDispatchLoopUntil (50); // the completion is delivered (and dropped)
    // The late result neither reaches resultsChanged nor shows a message.
    EXPECT_EQ (*reported, 0);
    EXPECT_TRUE (desktop.messages->empty());
}

TEST (Tone3000ResultsComponent, LoadSelectedHandsOverTheChosenVariantAndCloses)
{
    ScopedRecordedDesktop desktop;
    ResultsSetup setup;
    const juce::String url = "https://example.invalid/tones/two";
    setup.models = { cannedModel ("One"), cannedModel ("Two", "standard", {}, url), cannedModel ("Two", "lite", {}, url) };
    auto chosen = std::make_shared<juce::StringArray>();
    setup.choice = [chosen] (const Tone3000ModelInfo& m) { chosen->add (m.id); };

    struct Case { std::function<void (Tone3000ResultsComponent&)> act; juce::String expected; const char* what; };
    const std::vector<Case> cases {
        { [] (auto& r) { r.getLoadSelectedButton().onClick(); }, setup.models[0].id, "button" },
        { [] (auto& r) { r.returnKeyPressed (1); }, setup.models[2].id, "Return on a tone: its first variant (Lite)" },
        { [] (auto& r) { r.listBoxItemDoubleClicked (1, clickEvent (r, {})); },
          setup.models[2].id, "double-click on a tone" },
        { [] (auto& r) {
              // Selecting tone row 1 fills the variant list. Row 1 of that list is then Standard,
              // which is models[1].
              r.getToneList().selectRow (1);
              r.getVariantList().getModel()->returnKeyPressed (1);
          },
          setup.models[1].id, "Return on the second variant (Standard)" },
    };
    for (const auto& c : cases)
    {
        // Each case gets its own window, so a closed window from one case cannot hide a failure in
        // the next.
        juce::DialogWindow window ("Results", juce::Colours::black, true, false);
        auto* results = setup.make().release();
        window.setContentOwned (results, true);
        window.setVisible (true);
        chosen->clear();
        c.act (*results);
        ASSERT_EQ (chosen->size(), 1) << c.what;
        EXPECT_EQ (chosen->strings[0], c.expected) << c.what;
        // Handing over a variant also closes the window.
        EXPECT_FALSE (window.isVisible()) << c.what;
    }
}

TEST (Tone3000ResultsComponent, OpenTonePageUsesTheTrimmedAddressAndKeepsTheWindow)
{
    ScopedRecordedDesktop desktop;
    ResultsSetup setup;
    setup.models = { cannedModel ("One", "standard", {}, "  https://example.invalid/tones/one  ") };
    juce::DialogWindow window ("Results", juce::Colours::black, true, false);
    auto* results = setup.make().release();
    window.setContentOwned (results, true);
    window.setVisible (true);
    results->getOpenTonePageButton().onClick();
    ASSERT_EQ (desktop.pages->size(), 1u);
    // The padded address is trimmed before it is opened.
    EXPECT_EQ (desktop.pages->front().toString (false), "https://example.invalid/tones/one");
    // Opening a tone page leaves the window open.
    EXPECT_TRUE (window.isVisible());
}

TEST (Tone3000ResultsComponent, NewSearchClosesFirstThenAsksLater)
{
    ScopedRecordedDesktop desktop;
    ResultsSetup setup;
    setup.models = cannedTones ("A", 1);
    auto asked = std::make_shared<int> (0);
    setup.newSearch = [asked] { ++*asked; };
    juce::DialogWindow window ("Results", juce::Colours::black, true, false);
    auto* results = setup.make().release();
    window.setContentOwned (results, true);
    window.setVisible (true);
    results->getNewSearchButton().onClick();
    // The window hides at once, but the newSearch callback runs only on a later turn of the
    // message loop.
    EXPECT_FALSE (window.isVisible());
    EXPECT_EQ (*asked, 0);
    ASSERT_TRUE (pumpMessagesUntil ([&] { return *asked == 1; }));
}
} // namespace
} // namespace rigforge
