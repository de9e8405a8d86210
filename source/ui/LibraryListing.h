#pragma once

// What the Library window shows of the scanned files: the columns and their cell texts, the
// filter, the sort order, and the sort's saved form. Pure functions, tested without a display.

#include <vector>

#include <juce_core/juce_core.h>

#include "content/library/LocalLibrary.h"

namespace rigforge
{
/** The table's columns, numbered as the table header numbers them (from 1). */
enum class LibraryColumn
{
    name = 1,
    kind,
    architecture,
    size,
    sampleRate,
    loudness,
    source,
    date,
};
inline constexpr int kLibraryColumnCount = 8;

/** The column's header text ("Name", "Kind", ..., "Date"). */
const char* libraryColumnTitle (LibraryColumn column) noexcept;
/** The column's key in the saved sort ("name", "kind", ..., "date"). */
const char* libraryColumnKey (LibraryColumn column) noexcept;

struct LibrarySort
{
    LibraryColumn column = LibraryColumn::name;
    bool ascending = true;

    bool operator== (const LibrarySort& other) const noexcept { return column == other.column && ascending == other.ascending; }
};

/** "name", or "-date" for descending; anything unknown reads as the name, ascending. */
juce::String encodeLibrarySort (const LibrarySort& sort);
LibrarySort decodeLibrarySort (const juce::String& text);

/** What a cell reads: "48 kHz", "-12.5 dB", "2026-12-14", an unreadable file's name with its
    kind and "unreadable" in the architecture column, "—" where nothing is known. */
juce::String libraryCellText (const LocalLibraryEntry& entry, LibraryColumn column);

/** Every word of `filter` (any case) appears in the entry's name, kind, architecture, size,
    source or folder; an empty filter matches everything. */
bool libraryEntryMatches (const LocalLibraryEntry& entry, const juce::String& filter);

/** True when `a` comes before `b` in `sort`: by the column, then by name, then by path; unknown
    values (no rate, no loudness) come last whichever way the column goes. */
bool libraryEntryBefore (const LocalLibraryEntry& a, const LocalLibraryEntry& b, const LibrarySort& sort);

/** The indices of the entries that pass the filter, in the sort's order. */
std::vector<int> visibleLibraryRows (const std::vector<LocalLibraryEntry>& entries, const juce::String& filter,
                                     const LibrarySort& sort);

/** Adds the entries from `firstNew` on (appended since the rows were made) to sorted `rows`,
    keeping them sorted: the cost of a batch, not of the whole list. */
void mergeNewLibraryRows (std::vector<int>& rows, const std::vector<LocalLibraryEntry>& entries, int firstNew,
                          const juce::String& filter, const LibrarySort& sort);
} // namespace rigforge
