/*
 * Turns scanned library entries into table rows, covering each column's cell text, a word filter,
 * a sort comparator and the sort's text form. The comparator orders by column, then by natural
 * name order, then by full path, so entries tie only when their paths match. visibleLibraryRows
 * and mergeNewLibraryRows both filter with libraryEntryMatches and order with libraryEntryBefore.
 * Rows built in one go and rows merged batch by batch therefore end up in the same order.
 */
#include "ui/LibraryListing.h"

#include <algorithm>
#include <cmath>

namespace rigforge
{
namespace
{
struct ColumnNames
{
    const char* title;
    const char* key;
};
// Indexed by column number minus one, so the order here must match LibraryColumn.
constexpr ColumnNames kColumns[kLibraryColumnCount] = {
    { "Name", "name" },   { "Kind", "kind" },         { "Architecture", "architecture" }, { "Size", "size" },
    { "Rate", "rate" },   { "Loudness", "loudness" }, { "Source", "source" },             { "Date", "date" },
};

const ColumnNames& namesOf (LibraryColumn column) noexcept
{
    // Out-of-range values are clamped rather than read past the array: 0 maps to Name and 9 to
    // Date.
    const auto index = juce::jlimit (0, kLibraryColumnCount - 1, (int) column - 1);
    return kColumns[index];
}

/** What a cell shows where nothing is known: an em dash. */
juce::String unknownText() { return juce::CharPointer_UTF8 ("\xe2\x80\x94"); }

/** -1, 0 or 1 for two optional numbers; an unknown value compares after every known one. */
int compareKnownFirst (const std::optional<double>& a, const std::optional<double>& b, bool ascending)
{
    // Unknown values are placed before the direction is applied, so they stay last both ways.
    if (a.has_value() != b.has_value())
        return a.has_value() ? -1 : 1;
    // Two unknowns or two equal values tie, which leaves the order to name and path.
    if (! a.has_value() || *a == *b)
        return 0;
    const int order = *a < *b ? -1 : 1;
    return ascending ? order : -order;
}

int compareText (const juce::String& a, const juce::String& b, bool ascending)
{
    // Natural, case-insensitive order, so "Amp 9" sorts before "Amp 10".
    const int order = a.compareNatural (b, false);
    return ascending ? order : -order;
}

int compareByColumn (const LocalLibraryEntry& a, const LocalLibraryEntry& b, const LibrarySort& sort)
{
    // Rate, loudness and date compare as values. The remaining columns compare their cell text, so
    // size sorts as displayed and a missing size sorts by its em dash.
    switch (sort.column)
    {
        case LibraryColumn::sampleRate: return compareKnownFirst (a.sampleRate, b.sampleRate, sort.ascending);
        case LibraryColumn::loudness: return compareKnownFirst (a.loudness, b.loudness, sort.ascending);
        case LibraryColumn::date:
        {
            if (a.modified == b.modified)
                return 0;
            const int order = a.modified < b.modified ? -1 : 1;
            return sort.ascending ? order : -order;
        }
        case LibraryColumn::name:
        case LibraryColumn::kind:
        case LibraryColumn::architecture:
        case LibraryColumn::size:
        case LibraryColumn::source: break;
    }
    return compareText (libraryCellText (a, sort.column), libraryCellText (b, sort.column), sort.ascending);
}
} // namespace

const char* libraryColumnTitle (LibraryColumn column) noexcept { return namesOf (column).title; }
const char* libraryColumnKey (LibraryColumn column) noexcept { return namesOf (column).key; }

juce::String encodeLibrarySort (const LibrarySort& sort)
{
    // Ascending has no prefix: a Date sort encodes as "date" ascending and "-date" descending.
    return juce::String (sort.ascending ? "" : "-") + libraryColumnKey (sort.column);
}

LibrarySort decodeLibrarySort (const juce::String& text)
{
    const auto trimmed = text.trim();
    const bool descending = trimmed.startsWithChar ('-');
    const auto key = descending ? trimmed.substring (1) : trimmed;
    // Keys compare case-sensitively, so "Date" matches no column.
    for (int id = 1; id <= kLibraryColumnCount; ++id)
        if (key == libraryColumnKey ((LibraryColumn) id))
            return { (LibraryColumn) id, ! descending };
    return {};
}

juce::String libraryCellText (const LocalLibraryEntry& entry, LibraryColumn column)
{
    switch (column)
    {
        case LibraryColumn::name: return entry.name;
        case LibraryColumn::kind: return entry.kind;
        case LibraryColumn::architecture:
            if (! entry.valid)
                return "unreadable";
            // Without an architecture, an "IR" entry shows "WAV" and any other kind shows the em
            // dash.
            return entry.architecture.isNotEmpty() ? entry.architecture : (entry.kind == "IR" ? juce::String ("WAV") : unknownText());
        case LibraryColumn::size: return entry.size.isNotEmpty() ? entry.size : unknownText();
        case LibraryColumn::sampleRate:
            if (! entry.sampleRate)
                return unknownText();
            // One decimal is shown only when the rate is not a whole number of kHz: 48000 reads
            // "48 kHz" and 44100 reads "44.1 kHz".
            return juce::String (*entry.sampleRate / 1000.0, std::fmod (*entry.sampleRate, 1000.0) == 0.0 ? 0 : 1) + " kHz";
        case LibraryColumn::loudness:
            return entry.loudness ? juce::String (*entry.loudness, 1) + " dB" : unknownText();
        case LibraryColumn::source: return localSourceName (entry.source);
        case LibraryColumn::date: return entry.modified.formatted ("%Y-%m-%d");
    }
    return {};
}

bool libraryEntryMatches (const LocalLibraryEntry& entry, const juce::String& filter)
{
    juce::StringArray words;
    // Double quotes keep a phrase with spaces as one word; the quotes stay in the token and are
    // stripped by unquoted below.
    words.addTokens (filter, " \t", "\"");
    words.removeEmptyStrings();
    if (words.isEmpty())
        return true;
    // Fields are joined with spaces, so a quoted phrase can match across two neighbouring fields;
    // the folder is the file's parent path.
    const auto haystack = (entry.name + " " + entry.kind + " " + entry.architecture + " " + entry.size + " "
                           + localSourceName (entry.source) + " " + entry.file.getParentDirectory().getFullPathName())
                              .toLowerCase();
    for (const auto& word : words)
        if (! haystack.contains (word.unquoted().toLowerCase()))
            return false;
    return true;
}

bool libraryEntryBefore (const LocalLibraryEntry& a, const LocalLibraryEntry& b, const LibrarySort& sort)
{
    if (const int byColumn = compareByColumn (a, b, sort); byColumn != 0)
        return byColumn < 0;
    if (const int byName = a.name.compareNatural (b.name, false); byName != 0)
        return byName < 0;
    // The full path breaks the last ties, compared case-sensitively as plain text.
    return a.file.getFullPathName() < b.file.getFullPathName();
}

std::vector<int> visibleLibraryRows (const std::vector<LocalLibraryEntry>& entries, const juce::String& filter,
                                     const LibrarySort& sort)
{
    std::vector<int> rows;
    mergeNewLibraryRows (rows, entries, 0, filter, sort);
    return rows;
}

void mergeNewLibraryRows (std::vector<int>& rows, const std::vector<LocalLibraryEntry>& entries, int firstNew,
                          const juce::String& filter, const LibrarySort& sort)
{
    std::vector<int> added;
    // A negative firstNew is clamped to 0, which takes every entry, as visibleLibraryRows does.
    for (int i = juce::jmax (0, firstNew); i < (int) entries.size(); ++i)
        if (libraryEntryMatches (entries[(size_t) i], filter))
            added.push_back (i);
    const auto before = [&] (int a, int b) { return libraryEntryBefore (entries[(size_t) a], entries[(size_t) b], sort); };
    // Only the batch is sorted. inplace_merge then joins it to the existing rows, which must
    // already be sorted with the same filter and sort.
    std::sort (added.begin(), added.end(), before);
    const auto middle = (std::ptrdiff_t) rows.size();
    rows.insert (rows.end(), added.begin(), added.end());
    std::inplace_merge (rows.begin(), rows.begin() + middle, rows.end(), before);
}
} // namespace rigforge
