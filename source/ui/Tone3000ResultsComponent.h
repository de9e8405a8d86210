#pragma once

// The content of every Tone3000 results window: the tones on the left, the selected tone's
// details and model variants on the right, and buttons to load a variant, open its web page,
// fetch more results, start a new search and close. It never talks to the service: the owner
// hands it models and groups and, optionally, fetchers that run a blocking search; they run on
// a detached worker thread and their results come back on the message thread, and only while
// the component still exists.

#include <functional>
#include <vector>

#include <juce_gui_basics/juce_gui_basics.h>

#include "online/Tone3000Records.h"
#include "ui/Tone3000ResultsLayout.h"
#include "ui/Tone3000ResultsText.h"

namespace rigforge
{
/** What the results browser does on the desktop; tests replace both so that no box or browser
    opens. */
struct Tone3000ResultsDesktop
{
    /** Shows an information box in the window's look (showWindowMessageBox unless replaced). */
    std::function<void (const juce::String& title, const juce::String& text)> showMessage;
    /** Opens a page in the system browser (URL::launchInDefaultBrowser unless replaced). */
    std::function<void (const juce::URL& page)> openBrowser;

    /** The message box and the system browser. */
    static Tone3000ResultsDesktop system();
};

class Tone3000ResultsComponent : public juce::Component, public juce::ListBoxModel
{
public:
    /** One page of search results, as a fetcher returns it. */
    struct FetchResult
    {
        std::vector<Tone3000ModelInfo> models;
        bool hasMore = false;
        int nextPage = 2;
    };

    using ChoiceCallback = std::function<void (const Tone3000ModelInfo&)>;
    /** Runs a blocking search on a worker thread; no models and an error text on failure. */
    using Fetcher = std::function<FetchResult (juce::String& error)>;
    using ResultsChangedCallback = std::function<void (const std::vector<Tone3000ModelInfo>& models,
                                                       const std::vector<Tone3000ResultGroupInfo>& groups,
                                                       bool hasMore, int nextPage)>;
    using SelectionChangedCallback = std::function<void (const juce::String& groupKey)>;
    using NewSearchCallback = std::function<void()>;
    using Completion = std::function<void (const FetchResult&, const juce::String& error)>;

    static constexpr int kInitialWidth = 920;
    static constexpr int kInitialHeight = 560;
    /** "Load 12 More" keeps fetching until the new models form at least this many tones. */
    static constexpr int kTonesPerLoad = 12;

    /** Every callback may be empty. */
    Tone3000ResultsComponent (const juce::String& title, std::vector<Tone3000ModelInfo> models,
                              std::vector<Tone3000ResultGroupInfo> groups, const juce::String& countNoun,
                              ChoiceCallback choiceCallback, Fetcher nextPageFetcher, Fetcher firstPageFetcher,
                              bool hasMore, int nextPage, const juce::String& initialSelectionKey,
                              ResultsChangedCallback resultsChangedCallback,
                              SelectionChangedCallback selectionChangedCallback, NewSearchCallback newSearchCallback);
    ~Tone3000ResultsComponent() override;

    /** Replaces the message box and the browser for this component. */
    void setDesktop (Tone3000ResultsDesktop replacement);
    /** What components created from now on use (tests); returns the previous one. */
    static Tone3000ResultsDesktop setDefaultDesktop (Tone3000ResultsDesktop replacement);

    void paint (juce::Graphics&) override;
    void resized() override;

    // The tone list.
    int getNumRows() override;
    void paintListBoxItem (int row, juce::Graphics&, int width, int height, bool rowIsSelected) override;
    void listBoxItemDoubleClicked (int row, const juce::MouseEvent&) override;
    void selectedRowsChanged (int lastRowSelected) override;
    void returnKeyPressed (int lastRowSelected) override;

    /** Runs `fetcher` on a new detached thread, then `completion` on the message thread, unless
        this component is gone by then. */
    void runFetcherAsync (Fetcher fetcher, Completion completion);
    void startInitialLoad();
    /** "Load 12 More": fetches pages until they hold at least twelve tones or run out. */
    void loadMoreResults();
    /** "New Search": closes the window, then asks the owner for a new search. */
    void startNewSearch();
    void setBusy (const juce::String& text, int mode);
    void clearBusy();
    /** Leaves the enclosing dialog window's modal state with result 0 and hides it. */
    void closeWindow();

    /** "Load Selected": hands the chosen variant to the choice callback, then closes the window. */
    void loadSelected();
    /** "Open Tone Page": opens the chosen variant's tone page; the window stays. */
    void openTonePage();

    // Read-outs for the owner and for tests.
    const std::vector<Tone3000ModelInfo>& getModels() const noexcept { return models; }
    const std::vector<Tone3000ResultGroupInfo>& getGroups() const noexcept { return groups; }
    const std::vector<Tone3000ModelInfo>& getVariants() const noexcept { return variants; }
    /** The variant "Load Selected" would load; nullptr when there are none. */
    const Tone3000ModelInfo* getChosenVariant() const;
    bool isBusy() const noexcept { return busy; }
    int getBusyMode() const noexcept { return busyMode; }
    bool hasMoreResults() const noexcept { return hasMore; }
    int getNextPage() const noexcept { return nextPage; }
    bool areVariantsShown() const noexcept { return variantsShown; }
    /** Busy with the first load and nothing to show yet: the centred overlay replaces the lists. */
    bool isInOverlayState() const noexcept;

    juce::Label& getTitleLabel() noexcept { return titleLabel; }
    juce::Label& getSummaryLabel() noexcept { return summaryLabel; }
    juce::ProgressBar& getProgressBar() noexcept { return progressBar; }
    juce::Label& getBusyLabel() noexcept { return busyLabel; }
    juce::Label& getOverlayTitle() noexcept { return overlayTitle; }
    juce::Label& getOverlayText() noexcept { return overlayText; }
    juce::ListBox& getToneList() noexcept { return toneList; }
    juce::Label& getDetailsTitle() noexcept { return detailsTitle; }
    juce::Label& getDetailsMeta() noexcept { return detailsMeta; }
    juce::Label& getVariantsLabel() noexcept { return variantsLabel; }
    juce::ListBox& getVariantList() noexcept { return variantList; }
    juce::Label& getDescriptionLabel() noexcept { return descriptionLabel; }
    juce::TextEditor& getDescription() noexcept { return description; }
    juce::TextButton& getLoadSelectedButton() noexcept { return loadSelectedButton; }
    juce::TextButton& getOpenTonePageButton() noexcept { return openTonePageButton; }
    juce::TextButton& getNewSearchButton() noexcept { return newSearchButton; }
    juce::TextButton& getLoadMoreButton() noexcept { return loadMoreButton; }
    juce::TextButton& getCloseButton() noexcept { return closeButton; }

    /** Serves the variant list. */
    class VariantListModel : public juce::ListBoxModel
    {
    public:
        explicit VariantListModel (Tone3000ResultsComponent& ownerComponent) : owner (&ownerComponent) {}
        int getNumRows() override;
        void paintListBoxItem (int row, juce::Graphics&, int width, int height, bool rowIsSelected) override;
        void listBoxItemDoubleClicked (int row, const juce::MouseEvent&) override;
        void selectedRowsChanged (int lastRowSelected) override;
        void returnKeyPressed (int lastRowSelected) override;

    private:
        Tone3000ResultsComponent* owner;
    };

private:
    void buildChildren();
    void updateSummary();
    void showSelectedTone();
    void setVariantsShown (bool shown);
    void updateButtonStates();
    void selectToneByKey (const juce::String& key);
    void selectToneRow (int row);
    void chooseTone (int row);
    void chooseVariant (int row);
    void showMessage (const juce::String& text);
    void finishInitialLoad (const FetchResult& result, const juce::String& error);
    void finishLoadMore (const FetchResult& result, const juce::String& error, const juce::String& keptKey);

    juce::String title;
    std::vector<Tone3000ModelInfo> models;
    std::vector<Tone3000ResultGroupInfo> groups;
    juce::String countNoun;
    ChoiceCallback choiceCallback;
    Fetcher nextPageFetcher;
    Fetcher firstPageFetcher;
    juce::String initialSelectionKey;
    ResultsChangedCallback resultsChangedCallback;
    SelectionChangedCallback selectionChangedCallback;
    NewSearchCallback newSearchCallback;
    bool variantsShown = true;
    bool hasMore = false;
    int nextPage = 2;
    bool busy = false;
    juce::Rectangle<int> leftPanelBounds, rightPanelBounds;
    int busyMode = 0;
    double progress = 0.0;

    juce::Label titleLabel, summaryLabel;
    juce::ProgressBar progressBar { progress };
    juce::Label busyLabel, overlayTitle, overlayText;
    juce::ListBox toneList { "tone3000-results", this };
    juce::Label detailsTitle, detailsMeta;
    juce::Label variantsLabel { {}, "Model Variants" };
    VariantListModel variantListModel { *this };
    juce::ListBox variantList { "tone3000-variants", &variantListModel };
    juce::Label descriptionLabel { {}, "Description" };
    juce::TextEditor description;
    juce::TextButton loadSelectedButton { "Load Selected" }, openTonePageButton { "Open Tone Page" },
        newSearchButton { "New Search" }, loadMoreButton { "Load 12 More" }, closeButton { "Close" };

    std::vector<Tone3000ModelInfo> variants;
    Tone3000ResultsDesktop desktop;

    JUCE_DECLARE_WEAK_REFERENCEABLE (Tone3000ResultsComponent)
    JUCE_DECLARE_NON_COPYABLE_WITH_LEAK_DETECTOR (Tone3000ResultsComponent)
};
} // namespace rigforge
