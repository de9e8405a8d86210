#pragma once

// The "Library" window: every model and impulse response on disk (the library folders and the
// loaded model's folder) in a table with a filter field and sortable columns, the loaded files
// marked; Enter or a double click loads a file as Load NAM / Load Cab would. A worker reads the
// files and the window takes what it has read on a timer, so a library of thousands of files
// fills in as it goes and never holds up the window. The sort and the filter are kept with the
// settings.

#include <memory>
#include <vector>

#include <juce_gui_basics/juce_gui_basics.h>

#include "content/library/LocalLibraryScan.h"
#include "ui/HeaderPillButton.h"
#include "ui/ToolWindow.h"
#include "ui/LibraryListing.h"
#include "ui/WindowTypeface.h"

class RigforgeAudioProcessor;

namespace rigforge
{
class LibraryComponent : public juce::Component, private juce::TableListBoxModel, private juce::Timer
{
public:
    static constexpr int kWidth = 940, kHeight = 540, kRowHeight = 24, kPollIntervalMs = 50;
    static constexpr juce::uint32 kBackground = kToolWindowBackground;
    /** The name and architecture of a file the loader refuses. */
    static constexpr juce::uint32 kUnreadableColour = 0xffd08770;

    explicit LibraryComponent (RigforgeAudioProcessor& processor);
    ~LibraryComponent() override;

    /** Forgets what was read and reads the folders again (the window's "Rescan"). */
    void rescan();
    /** Takes what the scan has read since the last poll and marks the loaded files (the timer's work). */
    void pollScan();
    bool isScanning() const noexcept;

    /** What typing in the filter field does. */
    void setFilter (const juce::String& text);
    /** What a click on a column header does. */
    void setSort (const LibrarySort& sort);
    const LibrarySort& getSort() const noexcept { return sort; }

    int getNumVisibleRows() const noexcept { return (int) rows.size(); }
    const LocalLibraryEntry& getVisibleEntry (int row) const { return entries[(size_t) rows[(size_t) row]]; }
    /** Whether the row's file is the loaded model, response or cabinet model. */
    bool isLoadedRow (int row) const;
    /** What Enter or a double click on a row does: loads the file as its kind's chooser would. */
    void loadRow (int row);

    juce::TextEditor& getFilterBox() noexcept { return filterBox; }
    juce::TableListBox& getTable() noexcept { return table; }
    HeaderPillButton& getRescanButton() noexcept { return rescanButton; }
    juce::String getStatusText() const { return statusText; }

    void paint (juce::Graphics&) override;
    void resized() override;

private:
    // TableListBoxModel
    int getNumRows() override { return getNumVisibleRows(); }
    void paintRowBackground (juce::Graphics&, int row, int width, int height, bool selected) override;
    void paintCell (juce::Graphics&, int row, int columnId, int width, int height, bool selected) override;
    void sortOrderChanged (int columnId, bool ascending) override;
    void cellDoubleClicked (int row, int, const juce::MouseEvent&) override { loadRow (row); }
    void returnKeyPressed (int row) override { loadRow (row); }
    juce::String getCellTooltip (int row, int columnId) override;

    void timerCallback() override { pollScan(); }
    void setUpTable();
    void readLoadedFiles();
    void rebuildRows();
    void updateStatus();
    void rememberView();

    WindowFontScope windowFont;
    RigforgeAudioProcessor& processor;
    juce::TextEditor filterBox;
    HeaderPillButton rescanButton;
    juce::TableListBox table;

    std::unique_ptr<LocalLibraryScan> scan;
    std::vector<LocalLibraryEntry> entries;
    std::vector<int> rows;
    juce::String filter;
    LibrarySort sort;
    juce::StringArray loadedPaths;
    juce::String statusText;
    bool settingUp = true;

    JUCE_DECLARE_NON_COPYABLE_WITH_LEAK_DETECTOR (LibraryComponent)
};

/** The window holding the library; closing it hides it. It joins the desktop when shown, if there
    is one, so that tests and the snapshot tool can build it without a display. */
std::unique_ptr<juce::DocumentWindow> makeLibraryWindow (RigforgeAudioProcessor& processor);
/** Shows the window centred on `mainWindow`'s top-level window, scanning again, and brings it to the front. */
void placeLibraryWindow (juce::DocumentWindow& window, juce::Component* mainWindow);
} // namespace rigforge
