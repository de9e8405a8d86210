/*
 * A results window: tones (result groups) on the left, the selected tone's details, variants and
 * description on the right. Selecting a tone row runs showSelectedTone, which fills the details,
 * sorts the variants, selects the first one and reports the group key; a variant selection only
 * refreshes the buttons. Loading passes a copy of the chosen variant to the choice callback and
 * then closes the dialog. setBusy and clearBusy switch a busy state that disables the lists and
 * most buttons and, on a first load with nothing listed, shows an overlay instead of the lists.
 * Messages and browser launches go through a desktop copied at construction from a replaceable
 * shared default.
 */
#include "ui/Tone3000ResultsComponent.h"

#include "ui/WindowMessageBox.h"

#include <algorithm>

#include "online/Tone3000Grouping.h"
#include "online/Tone3000Text.h"

namespace rigforge
{
namespace
{
// Created on first use and shared by every component made afterwards; setDefaultDesktop swaps it
// out.
Tone3000ResultsDesktop& defaultDesktop()
{
    static Tone3000ResultsDesktop desktop = Tone3000ResultsDesktop::system();
    return desktop;
}

// The colour is a packed ARGB value, as juce::Colour takes it.
void styleLabel (juce::Label& label, float height, bool bold, juce::uint32 colour, juce::Justification justification)
{
    label.setFont (juce::Font (height, bold ? juce::Font::bold : juce::Font::plain));
    label.setColour (juce::Label::textColourId, juce::Colour (colour));
    label.setJustificationType (justification);
}

/** Sorted by variant label, then display title (both lower case, code point by code point);
    equal ones keep their arrival order. */
std::vector<Tone3000ModelInfo> sortedVariants (std::vector<Tone3000ModelInfo> variants)
{
    // stable_sort keeps tied entries in arrival order; lower-casing makes "a" and "B" sort as "a",
    // "b" regardless of case.
    std::stable_sort (variants.begin(), variants.end(), [] (const auto& a, const auto& b) {
        const int byLabel = tone3000VariantLabel (a).toLowerCase().compare (tone3000VariantLabel (b).toLowerCase());
        // The display title decides only when the variant labels are equal.
        if (byLabel != 0)
            return byLabel < 0;
        return tone3000DisplayTitle (a).toLowerCase().compare (tone3000DisplayTitle (b).toLowerCase()) < 0;
    });
    return variants;
}
} // namespace

Tone3000ResultsDesktop Tone3000ResultsDesktop::system()
{
    Tone3000ResultsDesktop desktop;
    desktop.showMessage = [] (const juce::String& title, const juce::String& text) {
        showWindowMessageBox (juce::MessageBoxIconType::InfoIcon, title, text);
    };
    desktop.openBrowser = [] (const juce::URL& page) { page.launchInDefaultBrowser(); };
    return desktop;
}

// hasMore stays false without a next-page fetcher, and a next page below 2 becomes 2 (0 gives 2).
// The desktop is copied here, so a later setDefaultDesktop leaves this window alone; only
// setDesktop changes it.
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
      newSearchCallback (std::move (newSearch)), hasMore (more && nextPageFetcher != nullptr),
      nextPage (juce::jmax (2, next)), desktop (defaultDesktop())
{
    // The children are styled and added before setSize, because setSize triggers resized, which
    // places them.
    buildChildren();
    setSize (kInitialWidth, kInitialHeight);
    updateSummary();
    // The tone list must know its row count before a row can be selected.
    toneList.updateContent();
    // With no groups there is no row to select, so the details go straight to the "No results
    // selected" state.
    if (groups.empty())
        showSelectedTone();
    else
        selectToneByKey (initialSelectionKey);
    updateButtonStates();
    startInitialLoad();
}

Tone3000ResultsComponent::~Tone3000ResultsComponent()
{
    // The lists call back into this component while they go; let them go first.
    toneList.setModel (nullptr);
    variantList.setModel (nullptr);
}

// Replaces the desktop of this window only.
void Tone3000ResultsComponent::setDesktop (Tone3000ResultsDesktop replacement) { desktop = std::move (replacement); }

Tone3000ResultsDesktop Tone3000ResultsComponent::setDefaultDesktop (Tone3000ResultsDesktop replacement)
{
    // Returns the previous default so a test can put it back.
    return std::exchange (defaultDesktop(), std::move (replacement));
}

void Tone3000ResultsComponent::buildChildren()
{
    const auto left = juce::Justification::centredLeft;
    titleLabel.setText (title, juce::dontSendNotification);
    styleLabel (titleLabel, 22.0f, true, 0xfff5f6fa, left);
    styleLabel (summaryLabel, 14.0f, false, 0xffaab6cd, left);
    progressBar.setColour (juce::ProgressBar::foregroundColourId, juce::Colour (0xff62baff));
    progressBar.setColour (juce::ProgressBar::backgroundColourId, juce::Colour (0xff202733));
    styleLabel (busyLabel, 12.5f, true, 0xffbcd8ff, left);
    styleLabel (overlayTitle, 22.0f, true, 0xfff5f6fa, juce::Justification::centred);
    styleLabel (overlayText, 13.5f, false, 0xffaab6cd, juce::Justification::centred);
    toneList.setRowHeight (56);
    toneList.setColour (juce::ListBox::backgroundColourId, juce::Colour (0xff161b23));
    styleLabel (detailsTitle, 18.0f, true, 0xfff5f6fa, left);
    // Its capitals centre on the details panel's top edge, which breaks for them (see paint).
    detailsTitle.setBorderSize ({ 5, 5, 0, 5 });
    styleLabel (detailsMeta, 13.0f, false, 0xffaab6cd, left);
    styleLabel (variantsLabel, 12.0f, true, 0xff96a2b9, left);
    variantList.setRowHeight (30);
    variantList.setColour (juce::ListBox::backgroundColourId, juce::Colour (0xff13171f));
    styleLabel (descriptionLabel, 12.0f, true, 0xff96a2b9, left);

    description.setMultiLine (true, true);
    description.setReadOnly (true);
    description.setScrollbarsShown (true);
    description.setCaretVisible (false);
    description.setPopupMenuEnabled (false);
    description.setColour (juce::TextEditor::backgroundColourId, juce::Colour (0xff13171f));
    description.setColour (juce::TextEditor::outlineColourId, juce::Colour (0xff4c5872));
    description.setColour (juce::TextEditor::focusedOutlineColourId, juce::Colour (0xff4c5872));
    description.setColour (juce::TextEditor::textColourId, juce::Colour (0xffdce2ee));

    loadSelectedButton.onClick = [this] { loadSelected(); };
    openTonePageButton.onClick = [this] { openTonePage(); };
    newSearchButton.onClick = [this] { startNewSearch(); };
    loadMoreButton.onClick = [this] { loadMoreResults(); };
    closeButton.onClick = [this] { closeWindow(); };

    for (auto* child : std::initializer_list<juce::Component*> {
             &titleLabel, &summaryLabel, &progressBar, &busyLabel, &overlayTitle, &overlayText, &toneList,
             &detailsTitle, &detailsMeta, &variantsLabel, &variantList, &descriptionLabel, &description,
             &loadSelectedButton, &openTonePageButton, &newSearchButton, &loadMoreButton, &closeButton })
        addAndMakeVisible (child);

    // Idle: the busy row and the overlay stay hidden until a fetch starts.
    for (auto* child : std::initializer_list<juce::Component*> { &busyLabel, &progressBar, &overlayTitle, &overlayText })
        child->setVisible (false);
}

// The overlay appears only for a mode 1 fetch while nothing is listed; a busy fetch over existing
// groups keeps them visible with the busy row instead.
bool Tone3000ResultsComponent::isInOverlayState() const noexcept { return busy && busyMode == 1 && groups.empty(); }

void Tone3000ResultsComponent::resized()
{
    // The layout is a pure function of these inputs; resized is also called after busy or
    // variant-visibility changes so the panels reflow.
    Tone3000ResultsLayoutInput in;
    in.width = getWidth();
    in.height = getHeight();
    in.busy = busy;
    in.overlay = isInOverlayState();
    in.variantsShown = variantsShown;
    in.variantCount = (int) variants.size();
    in.hasNewSearch = newSearchCallback != nullptr;
    in.hasNextPageFetcher = nextPageFetcher != nullptr;
    const auto l = computeTone3000ResultsLayout (in);

    titleLabel.setBounds (l.title);
    summaryLabel.setBounds (l.summary);
    busyLabel.setBounds (l.busyLabel);
    progressBar.setBounds (l.progressBar);
    overlayTitle.setBounds (l.overlayTitle);
    overlayText.setBounds (l.overlayText);
    toneList.setBounds (l.toneList);
    detailsTitle.setBounds (l.detailsTitle);
    detailsMeta.setBounds (l.detailsMeta);
    variantsLabel.setBounds (l.variantsLabel);
    variantList.setBounds (l.variantList);
    descriptionLabel.setBounds (l.descriptionLabel);
    description.setBounds (l.description);
    loadSelectedButton.setBounds (l.loadSelected);
    openTonePageButton.setBounds (l.openTonePage);
    newSearchButton.setBounds (l.newSearch);
    loadMoreButton.setBounds (l.loadMore);
    closeButton.setBounds (l.close);
    // The panel rectangles are kept for painting the panel backgrounds.
    leftPanelBounds = l.leftPanel;
    rightPanelBounds = l.rightPanel;
    // Refreshed here because every state change that relayouts also calls resized.
    updateButtonStates();
}

void Tone3000ResultsComponent::updateSummary()
{
    if (isInOverlayState())
    {
        summaryLabel.setText ("Fetching Tone3000 results...", juce::dontSendNotification);
        return;
    }
    // Counts every variant across all groups: groups with 2, 1 and 4 variants give "7 results
    // across 3 " followed by countNoun.
    size_t variantCount = 0;
    for (const auto& group : groups)
        variantCount += group.variants.size();
    summaryLabel.setText (juce::String ((juce::int64) variantCount) + " results across " + juce::String ((juce::int64) groups.size())
                              + " " + countNoun,
                          juce::dontSendNotification);
}

void Tone3000ResultsComponent::selectToneByKey (const juce::String& key)
{
    // An empty key or a key that matches no group falls back to row 0.
    int row = 0;
    for (size_t i = 0; i < groups.size(); ++i)
        if (key.isNotEmpty() && groups[i].groupKey == key)
        {
            row = (int) i;
            break;
        }
    selectToneRow (row);
}

void Tone3000ResultsComponent::selectToneRow (int row)
{
    // Selecting the row that is already selected changes nothing in the list, but the tone may
    // have gained variants or its first variant may no longer be the chosen one: show it again.
    if (toneList.getNumSelectedRows() == 1 && toneList.isRowSelected (row))
        showSelectedTone();
    else
        toneList.selectRow (row);
}

void Tone3000ResultsComponent::showSelectedTone()
{
    // Cleared and pushed to the list first, so the variant list never shows the previous tone's
    // rows while this one is filled.
    variants.clear();
    variantList.updateContent();

    const int row = toneList.getSelectedRow (0);
    // getSelectedRow gives -1 when nothing is selected, which this check rejects along with any
    // out-of-range row.
    if (! juce::isPositiveAndBelow (row, (int) groups.size()))
    {
        setVariantsShown (false);
        detailsTitle.setText ("No results selected", juce::dontSendNotification);
        detailsMeta.setText ({}, juce::dontSendNotification);
        description.setText ({}, false);
        // An empty key tells the owner that nothing is selected.
        if (selectionChangedCallback)
            selectionChangedCallback ({});
        resized();
        return;
    }

    const auto& group = groups[(size_t) row];
    detailsTitle.setText (tone3000DisplayTitle (group), juce::dontSendNotification);
    detailsMeta.setText (tone3000MetaLine (group), juce::dontSendNotification);
    const auto text = normaliseTone3000Text (group.description);
    description.setText (text.isNotEmpty() ? text : juce::String ("No description provided for this tone."), false);

    // The variant list appears only with two or more variants, but a single variant is still
    // selected and can be loaded.
    variants = sortedVariants (group.variants);
    variantList.updateContent();
    setVariantsShown (variants.size() > 1);
    if (! variants.empty())
        variantList.selectRow (0);

    if (selectionChangedCallback)
        selectionChangedCallback (group.groupKey);
    // Called last because the variant list's visibility changes the layout.
    resized();
}

void Tone3000ResultsComponent::setVariantsShown (bool shown)
{
    variantsShown = shown;
    variantsLabel.setVisible (shown);
    variantList.setVisible (shown);
}

const Tone3000ModelInfo* Tone3000ResultsComponent::getChosenVariant() const
{
    if (variants.empty())
        return nullptr;
    // A missing selection (-1) is clamped to the first variant, so a chosen variant exists
    // whenever the list is non-empty.
    const int row = juce::jlimit (0, (int) variants.size() - 1, variantList.getSelectedRow (0));
    return &variants[(size_t) row];
}

void Tone3000ResultsComponent::updateButtonStates()
{
    const auto* chosen = getChosenVariant();
    toneList.setEnabled (! busy);
    variantList.setEnabled (! busy);
    loadSelectedButton.setEnabled (chosen != nullptr && ! busy);
    // Opening the page also needs an address that is not blank after trimming.
    openTonePageButton.setEnabled (chosen != nullptr && ! busy && chosen->toneUrl.trim().isNotEmpty());
    newSearchButton.setEnabled (! busy && newSearchCallback != nullptr);
    loadMoreButton.setEnabled (! busy && nextPageFetcher != nullptr && hasMore);
    // Close stays enabled while busy so the window can always be dismissed.
    closeButton.setEnabled (true);
}

void Tone3000ResultsComponent::setBusy (const juce::String& text, int mode)
{
    busy = true;
    busyMode = mode;
    progress = -1.0;
    busyLabel.setText (text, juce::dontSendNotification);
    overlayTitle.setText (text, juce::dontSendNotification);
    // Mode 1 describes a first fetch; any other mode says the current results stay visible.
    overlayText.setText (mode == 1 ? "Gathering tones, grouping packs, and preparing the results list."
                                   : "Keeping your current results visible while more tones are fetched.",
                         juce::dontSendNotification);
    busyLabel.setVisible (true);
    progressBar.setVisible (true);
    // The overlay shows only when isInOverlayState holds; updateSummary then shows the fetching
    // text instead of the counts.
    overlayTitle.setVisible (isInOverlayState());
    overlayText.setVisible (isInOverlayState());
    updateSummary();
    resized();
    repaint();
}

void Tone3000ResultsComponent::clearBusy()
{
    // Undoes setBusy and hides the busy row and overlay, then recounts and relayouts so the lists
    // and buttons come back.
    busy = false;
    busyMode = 0;
    progress = 0.0;
    for (auto* child : std::initializer_list<juce::Component*> { &busyLabel, &progressBar, &overlayTitle, &overlayText })
        child->setVisible (false);
    updateSummary();
    resized();
    repaint();
}

void Tone3000ResultsComponent::loadSelected()
{
    const auto* chosen = getChosenVariant();
    if (chosen == nullptr || ! choiceCallback)
        return;
    const auto model = *chosen; // the callback may change the lists
    choiceCallback (model);
    // The window closes only after the choice callback returns.
    closeWindow();
}

void Tone3000ResultsComponent::openTonePage()
{
    const auto* chosen = getChosenVariant();
    if (chosen == nullptr)
        return;
    const auto address = chosen->toneUrl.trim();
    if (address.isNotEmpty() && desktop.openBrowser)
        desktop.openBrowser (juce::URL (address));
}

void Tone3000ResultsComponent::startNewSearch()
{
    if (! newSearchCallback)
        return;
    // Copied before closing so the callback is still held if closing takes the window and this
    // component away; callAsync runs it on the message thread after this call has returned.
    auto callback = newSearchCallback;
    closeWindow();
    juce::MessageManager::callAsync (std::move (callback));
}

void Tone3000ResultsComponent::closeWindow()
{
    // Without a DialogWindow parent nothing happens.
    if (auto* window = findParentComponentOfClass<juce::DialogWindow>())
    {
        // Ends any modal loop with result 0 and hides the window as well, which also covers a
        // window that was not shown modally.
        window->exitModalState (0);
        window->setVisible (false);
    }
}

void Tone3000ResultsComponent::showMessage (const juce::String& text)
{
    if (desktop.showMessage)
        desktop.showMessage ("Tone3000", text);
}

// The tone list: a double-click or Return loads the row's first variant.
int Tone3000ResultsComponent::getNumRows() { return (int) groups.size(); }

// Runs for every selection change, whether made by the user or by selectRow.
void Tone3000ResultsComponent::selectedRowsChanged (int) { showSelectedTone(); }

void Tone3000ResultsComponent::listBoxItemDoubleClicked (int row, const juce::MouseEvent&) { chooseTone (row); }

void Tone3000ResultsComponent::returnKeyPressed (int row) { chooseTone (row); }

void Tone3000ResultsComponent::chooseTone (int row)
{
    // Ignored while busy or for a row outside the list.
    if (busy || ! juce::isPositiveAndBelow (row, (int) groups.size()))
        return;
    // Selecting re-runs showSelectedTone, which selects the first sorted variant, and that is the
    // one loadSelected passes on.
    selectToneRow (row);
    loadSelected();
}

void Tone3000ResultsComponent::chooseVariant (int row)
{
    // Same guards as chooseTone; the chosen row becomes the selected variant before loading.
    if (busy || ! juce::isPositiveAndBelow (row, (int) variants.size()))
        return;
    variantList.selectRow (row);
    loadSelected();
}

// The variant model reads the owner's sorted variants and forwards clicks and keys to it, so both
// lists share the same load path.
int Tone3000ResultsComponent::VariantListModel::getNumRows() { return (int) owner->variants.size(); }

void Tone3000ResultsComponent::VariantListModel::selectedRowsChanged (int) { owner->updateButtonStates(); }

void Tone3000ResultsComponent::VariantListModel::listBoxItemDoubleClicked (int row, const juce::MouseEvent&)
{
    owner->chooseVariant (row);
}

void Tone3000ResultsComponent::VariantListModel::returnKeyPressed (int row) { owner->chooseVariant (row); }
} // namespace rigforge
