#include "ui/Tone3000ResultsComponent.h"

namespace rigforge
{
Tone3000ResultsDesktop Tone3000ResultsDesktop::system() { return {}; }

Tone3000ResultsComponent::Tone3000ResultsComponent (const juce::String& titleText, std::vector<Tone3000ModelInfo> modelList,
                                                    std::vector<Tone3000ResultGroupInfo> groupList,
                                                    const juce::String& noun, ChoiceCallback choice, Fetcher nextFetcher,
                                                    Fetcher firstFetcher, bool more, int next,
                                                    const juce::String& selectionKey, ResultsChangedCallback resultsChanged,
                                                    SelectionChangedCallback selectionChanged, NewSearchCallback newSearch)
    : title (titleText), models (std::move (modelList)), groups (std::move (groupList)), countNoun (noun),
      choiceCallback (std::move (choice)), nextPageFetcher (std::move (nextFetcher)),
      firstPageFetcher (std::move (firstFetcher)), initialSelectionKey (selectionKey),
      resultsChangedCallback (std::move (resultsChanged)), selectionChangedCallback (std::move (selectionChanged)),
      newSearchCallback (std::move (newSearch)), hasMore (more), nextPage (next)
{
    setSize (kInitialWidth, kInitialHeight);
}

Tone3000ResultsComponent::~Tone3000ResultsComponent() = default;
void Tone3000ResultsComponent::setDesktop (Tone3000ResultsDesktop replacement) { desktop = std::move (replacement); }
Tone3000ResultsDesktop Tone3000ResultsComponent::setDefaultDesktop (Tone3000ResultsDesktop replacement) { return replacement; }
void Tone3000ResultsComponent::paint (juce::Graphics&) {}
void Tone3000ResultsComponent::resized() {}
int Tone3000ResultsComponent::getNumRows() { return (int) groups.size(); }
void Tone3000ResultsComponent::paintListBoxItem (int, juce::Graphics&, int, int, bool) {}
void Tone3000ResultsComponent::listBoxItemDoubleClicked (int, const juce::MouseEvent&) {}
void Tone3000ResultsComponent::selectedRowsChanged (int) {}
void Tone3000ResultsComponent::returnKeyPressed (int) {}
void Tone3000ResultsComponent::runFetcherAsync (Fetcher, Completion) {}
void Tone3000ResultsComponent::startInitialLoad() {}
void Tone3000ResultsComponent::loadMoreResults() {}
void Tone3000ResultsComponent::startNewSearch() {}
void Tone3000ResultsComponent::setBusy (const juce::String&, int) {}
void Tone3000ResultsComponent::clearBusy() {}
void Tone3000ResultsComponent::closeWindow() {}
void Tone3000ResultsComponent::loadSelected() {}
void Tone3000ResultsComponent::openTonePage() {}
const Tone3000ModelInfo* Tone3000ResultsComponent::getChosenVariant() const { return nullptr; }
bool Tone3000ResultsComponent::isInOverlayState() const noexcept { return busy && busyMode == 1 && groups.empty(); }
void Tone3000ResultsComponent::buildChildren() {}
void Tone3000ResultsComponent::updateSummary() {}
void Tone3000ResultsComponent::showSelectedTone() {}
void Tone3000ResultsComponent::updateButtonStates() {}
void Tone3000ResultsComponent::selectToneByKey (const juce::String&) {}
void Tone3000ResultsComponent::finishInitialLoad (const FetchResult&, const juce::String&) {}
void Tone3000ResultsComponent::finishLoadMore (const FetchResult&, const juce::String&, const juce::String&) {}
void Tone3000ResultsComponent::takeNewResults() {}

int Tone3000ResultsComponent::VariantListModel::getNumRows() { return (int) owner->variants.size(); }
void Tone3000ResultsComponent::VariantListModel::paintListBoxItem (int, juce::Graphics&, int, int, bool) {}
void Tone3000ResultsComponent::VariantListModel::listBoxItemDoubleClicked (int, const juce::MouseEvent&) {}
void Tone3000ResultsComponent::VariantListModel::selectedRowsChanged (int) {}
void Tone3000ResultsComponent::VariantListModel::returnKeyPressed (int) {}
} // namespace rigforge
