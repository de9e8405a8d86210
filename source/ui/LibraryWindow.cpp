/*
 * Builds the Library window's content: a filter field, a Rescan pill and a table whose rows are
 * indices into the scanned entries. rescan discards everything and starts a new LocalLibraryScan.
 * The timer then calls pollScan, which re-reads the loaded paths from the rig state and merges
 * each new batch into the sorted rows. Filter and sort changes rebuild the rows from all entries
 * and save the view to the processor, and the constructor reads that view back before the first
 * scan. The status line repaints only when its text changes.
 */
#include "ui/LibraryWindow.h"

#include "content/assets/DefaultModel.h"
#include "engine/RigforgeAudioProcessor.h"
#include "ui/ThemePalette.h"
#include "ui/ToolWindow.h"

namespace rigforge
{
namespace
{
constexpr int kPadding = 12, kTopRowHeight = 30, kStatusHeight = 26, kRescanWidth = 90;
constexpr float kTextSize = 14.0f;
constexpr juce::uint32 kSelectedColour = 0xff1e2d48;

/** Column widths at the window's size: the name takes what the others leave. */
constexpr int kColumnWidths[kLibraryColumnCount] = { 290, 70, 100, 80, 80, 90, 96, 100 };

AssetKind assetKindOf (const LocalLibraryEntry& entry)
{
    // Any kind other than "IR" or "cabinet" loads as a model.
    if (entry.kind == "IR")
        return AssetKind::impulseResponse;
    return entry.kind == "cabinet" ? AssetKind::cabinetModel : AssetKind::model;
}
} // namespace

LibraryComponent::LibraryComponent (RigforgeAudioProcessor& processorToUse)
    : processor (processorToUse),
      rescanButton ("Rescan", juce::Colour (kToolWindowPill), [this] { rescan(); }),
      table ("Library", this)
{
    filterBox.setTextToShowWhenEmpty ("Filter by name, kind, architecture, size, source or folder", palette::textMuted);
    filterBox.setFont (juce::Font (kTextSize));
    filterBox.setColour (juce::TextEditor::backgroundColourId, palette::comboBackground);
    filterBox.setColour (juce::TextEditor::textColourId, palette::textPrimary);
    filterBox.setColour (juce::TextEditor::outlineColourId, palette::outline);
    filterBox.setColour (juce::TextEditor::focusedOutlineColourId, palette::accent);
    filterBox.onTextChange = [this] { setFilter (filterBox.getText()); };
    // Enter in the filter selects the current row, or row 0 when none is selected (getSelectedRow
    // gives -1), and moves focus to the table so a further Enter there loads it.
    filterBox.onReturnKey = [this] {
        if (getNumVisibleRows() > 0)
        {
            table.selectRow (juce::jmax (0, table.getSelectedRow()));
            table.grabKeyboardFocus();
        }
    };
    addAndMakeVisible (filterBox);
    addAndMakeVisible (rescanButton);
    setUpTable();

    // The saved view is applied while settingUp is still true, so sortOrderChanged ignores the
    // header's report of it. Any later echo of the same sort returns early in setSort, and setText
    // sends no notification, so nothing is rebuilt or saved here.
    const auto [savedSort, savedFilter] = processor.getLibraryWindowView();
    sort = decodeLibrarySort (savedSort);
    filter = savedFilter;
    filterBox.setText (filter, juce::dontSendNotification);
    table.getHeader().setSortColumnId ((int) sort.column, sort.ascending);
    settingUp = false;

    setSize (kWidth, kHeight);
    // The scan starts only after the view is restored, so the first batch is merged under the
    // saved filter and sort.
    rescan();
    startTimer (kPollIntervalMs);
}

LibraryComponent::~LibraryComponent()
{
    stopTimer();
    scan.reset(); // stops the worker between two files
}

void LibraryComponent::setUpTable()
{
    auto& header = table.getHeader();
    const int columnFlags = juce::TableHeaderComponent::visible | juce::TableHeaderComponent::resizable
                      | juce::TableHeaderComponent::sortable;
    for (int id = 1; id <= kLibraryColumnCount; ++id)
        header.addColumn (libraryColumnTitle ((LibraryColumn) id), id, kColumnWidths[id - 1], 50, -1, columnFlags);
    header.setStretchToFitActive (true);
    header.setColour (juce::TableHeaderComponent::textColourId, palette::textMuted);
    header.setColour (juce::TableHeaderComponent::backgroundColourId, juce::Colour (kBackground));
    header.setColour (juce::TableHeaderComponent::outlineColourId, palette::outline);
    header.setColour (juce::TableHeaderComponent::highlightColourId, palette::menuHighlight);
    table.setColour (juce::ListBox::backgroundColourId, juce::Colour (kBackground));
    table.setColour (juce::ListBox::outlineColourId, palette::outline);
    table.setOutlineThickness (1);
    table.setRowHeight (kRowHeight);
    table.setMultipleSelectionEnabled (false);
    addAndMakeVisible (table);
}

void LibraryComponent::rescan()
{
    // The old scan is dropped and the table told it has no rows before a new scan starts, so no
    // row index outlives the entries it pointed into.
    scan.reset();
    entries.clear();
    rows.clear();
    table.updateContent();

    juce::String modelPath;
    {
        auto& state = processor.getRigState();
        const StateLock::ScopedLockType lock (state.stateLock);
        modelPath = state.assets.modelPath;
    }
    const auto& library = processor.getLibraryFolders();
    const LocalSourceRules rules { library.folder (LibraryKind::models), getDefaultModelFile().getParentDirectory() };
    // A relative or empty model path becomes a default File instead of being built from the path.
    const auto loadedModel = juce::File::isAbsolutePath (modelPath) ? juce::File (modelPath) : juce::File();
    scan = std::make_unique<LocalLibraryScan> (localScanFolders (library, loadedModel), rules);
    scan->start();
    updateStatus();
    repaint();
}

bool LibraryComponent::isScanning() const noexcept
{
    return scan != nullptr && ! scan->isFinished();
}

void LibraryComponent::pollScan()
{
    readLoadedFiles();
    // The loaded paths are read even without a scan, so the markers follow files loaded elsewhere.
    if (scan == nullptr)
        return;
    const auto firstNew = (int) entries.size();
    scan->takeEntries (entries);
    if ((int) entries.size() > firstNew)
    {
        // Only the new batch is sorted and merged in: the cost of a poll stays that of a batch.
        mergeNewLibraryRows (rows, entries, firstNew, filter, sort);
        table.updateContent();
        table.repaint();
    }
    updateStatus();
}

void LibraryComponent::readLoadedFiles()
{
    juce::StringArray paths;
    {
        auto& state = processor.getRigState();
        const StateLock::ScopedLockType lock (state.stateLock);
        paths.add (state.assets.modelPath);
        paths.add (state.assets.irPath);
        paths.add (state.assets.cabNamPath);
    }
    // The table repaints only when one of the three paths changed, which keeps an idle poll cheap.
    if (paths != loadedPaths)
    {
        loadedPaths.swapWith (paths);
        table.repaint();
    }
}

bool LibraryComponent::isLoadedRow (int row) const
{
    if (row < 0 || row >= getNumVisibleRows())
        return false;
    const auto path = getVisibleEntry (row).file.getFullPathName();
    return path.isNotEmpty() && loadedPaths.contains (path);
}

void LibraryComponent::loadRow (int row)
{
    if (row < 0 || row >= getNumVisibleRows())
        return;
    const auto& entry = getVisibleEntry (row);
    processor.loadFromLibrary (assetKindOf (entry), entry.file);
}

void LibraryComponent::setFilter (const juce::String& text)
{
    if (text == filter)
        return;
    filter = text;
    // The field is only rewritten when the text came from somewhere other than typing, without
    // notification, so onTextChange does not call back in.
    if (filterBox.getText() != text)
        filterBox.setText (text, juce::dontSendNotification);
    rebuildRows();
    rememberView();
}

void LibraryComponent::setSort (const LibrarySort& newSort)
{
    if (newSort == sort)
        return;
    sort = newSort;
    // The header is updated only when it differs, so a sort that came from the header is not
    // pushed back into it.
    if (table.getHeader().getSortColumnId() != (int) sort.column || table.getHeader().isSortedForwards() != sort.ascending)
        table.getHeader().setSortColumnId ((int) sort.column, sort.ascending);
    rebuildRows();
    rememberView();
}

void LibraryComponent::sortOrderChanged (int columnId, bool ascending)
{
    // Ignores reports made while the constructor restores the saved sort, and any column id
    // outside 1 to 8.
    if (settingUp || columnId < 1 || columnId > kLibraryColumnCount)
        return;
    setSort ({ (LibraryColumn) columnId, ascending });
}

void LibraryComponent::rebuildRows()
{
    // A full rebuild over every entry, unlike pollScan's batch merge, since the filter or sort
    // affects all rows. The selection is cleared because row numbers no longer point at the same
    // entries.
    rows = visibleLibraryRows (entries, filter, sort);
    table.deselectAllRows();
    table.updateContent();
    table.repaint();
    updateStatus();
}

void LibraryComponent::rememberView()
{
    processor.setLibraryWindowView (encodeLibrarySort (sort), filter);
}

void LibraryComponent::updateStatus()
{
    const auto total = (int) entries.size();
    const auto unreadable = (int) std::count_if (entries.begin(), entries.end(), [] (const LocalLibraryEntry& e) { return ! e.valid; });
    juce::String text;
    // While scanning, the status reads, for example, "Reading the library... 120 of 400 files, 3
    // unreadable; 10 shown". The "shown" part appears only when the filter has non-space text.
    if (isScanning())
        text << "Reading the library... " << total << " of " << scan->filesFound() << " files";
    else
        text << total << (total == 1 ? " file" : " files");
    if (unreadable > 0)
        text << ", " << unreadable << " unreadable";
    if (filter.trim().isNotEmpty())
        text << "; " << getNumVisibleRows() << " shown";
    if (text != statusText)
    {
        statusText = text;
        repaint (getLocalBounds().removeFromBottom (kStatusHeight));
    }
}

void LibraryComponent::paintRowBackground (juce::Graphics& g, int row, int width, int height, bool selected)
{
    if (selected)
        g.fillAll (juce::Colour (kSelectedColour));
    else if (row % 2 == 1)
        g.fillAll (juce::Colour (kToolWindowStripe));
    // A loaded file gets a 3-pixel accent bar at the row's left edge, inset 2 pixels at top and
    // bottom.
    if (isLoadedRow (row))
    {
        g.setColour (palette::accent);
        g.fillRect (0, 2, 3, height - 4);
    }
    juce::ignoreUnused (width);
}

void LibraryComponent::paintCell (juce::Graphics& g, int row, int columnId, int width, int height, bool)
{
    if (row < 0 || row >= getNumVisibleRows() || columnId < 1 || columnId > kLibraryColumnCount)
        return;
    const auto& entry = getVisibleEntry (row);
    const auto column = (LibraryColumn) columnId;
    const bool loaded = isLoadedRow (row);
    auto colour = palette::textPrimary;
    // The accent colour for loaded rows takes precedence. Unreadable entries are coloured only in
    // the name and architecture columns, and the name of a loaded row is bold.
    if (loaded)
        colour = palette::accent;
    else if (! entry.valid && (column == LibraryColumn::name || column == LibraryColumn::architecture))
        colour = juce::Colour (kUnreadableColour);
    g.setColour (colour);
    g.setFont (juce::Font (kTextSize, loaded && column == LibraryColumn::name ? juce::Font::bold : juce::Font::plain));
    // The name column gets a wider indent, so its text clears the loaded-row bar.
    const int left = column == LibraryColumn::name ? 8 : 4;
    g.drawText (libraryCellText (entry, column), left, 0, width - left - 4, height, juce::Justification::centredLeft, true);
}

juce::String LibraryComponent::getCellTooltip (int row, int)
{
    if (row < 0 || row >= getNumVisibleRows())
        return {};
    const auto& entry = getVisibleEntry (row);
    // An unreadable file's tooltip adds its error on a second line.
    return entry.valid ? entry.file.getFullPathName() : entry.file.getFullPathName() + "\n" + entry.error;
}

void LibraryComponent::paint (juce::Graphics& g)
{
    g.fillAll (juce::Colour (kBackground));
    g.setColour (palette::textMuted);
    g.setFont (juce::Font (12.5f));
    g.drawText (statusText, getLocalBounds().removeFromBottom (kStatusHeight).reduced (kPadding, 0),
                juce::Justification::centredLeft, true);
}

void LibraryComponent::resized()
{
    // From the top down: padding, a 30-high row with Rescan at the right and the filter filling
    // the rest, an 8-pixel gap, the table, and the status strip that paint draws into.
    auto area = getLocalBounds().reduced (kPadding, 0);
    area.removeFromTop (kPadding);
    auto top = area.removeFromTop (kTopRowHeight);
    rescanButton.setBounds (top.removeFromRight (kRescanWidth));
    top.removeFromRight (kPadding);
    filterBox.setBounds (top);
    area.removeFromTop (8);
    area.removeFromBottom (kStatusHeight);
    table.setBounds (area);
}

std::unique_ptr<juce::DocumentWindow> makeLibraryWindow (RigforgeAudioProcessor& processor)
{
    auto window = std::make_unique<ToolWindow> ("Library", juce::Colour (LibraryComponent::kBackground), new LibraryComponent (processor));
    // Width-only resizing is not set; both dimensions can change, between 640 by 360 and 2000 by
    // 1400, and the header's stretch-to-fit lets the columns follow.
    window->setResizable (true, false);
    window->setResizeLimits (640, 360, 2000, 1400);
    return window;
}

void placeLibraryWindow (juce::DocumentWindow& window, juce::Component* mainWindow)
{
    // A scan that is still running is left to finish instead of being restarted.
    if (auto* library = dynamic_cast<LibraryComponent*> (window.getContentComponent()))
        if (! library->isScanning())
            library->rescan(); // the folders may have changed while the window was hidden
    showToolWindow (window, mainWindow);
}
} // namespace rigforge
