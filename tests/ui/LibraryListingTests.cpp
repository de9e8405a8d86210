// The Library window's listing rules without a display: cell texts, the filter's words, the sort
// with unknown values last, the saved form of the sort, and merging a batch giving the same
// order as sorting everything.

#include <random>

#include <gtest/gtest.h>

#include "ui/LibraryListing.h"

namespace rigforge
{
namespace
{
// Builds one listing entry with fixed kind, architecture, size and modified time, so each test
// varies only the name, rate, loudness and validity, and the file name follows the entry's name.
LocalLibraryEntry entry (const char* name, std::optional<double> rate, std::optional<double> loudness, bool valid = true)
{
    LocalLibraryEntry e;
    e.name = name;
    e.file = juce::File ("/music/Rigforge/Models").getChildFile (juce::String (name) + ".nam");
    e.kind = "amp";
    e.architecture = "WaveNet";
    e.size = "Standard";
    e.sampleRate = rate;
    e.loudness = loudness;
    e.valid = valid;
    // juce::Time counts months from zero, so the month index 11 passed here is why the date cell
    // below reads month 12.
    e.modified = juce::Time (2026, 11, 14, 12, 0);
    return e;
}

TEST (LibraryListing, CellsReadAsAPlayerExpects)
{
    // The cell shown for a missing value is the string built from these UTF-8 bytes, compared as
    // it stands.
    const juce::String dash = juce::CharPointer_UTF8 ("\xe2\x80\x94");
    auto e = entry ("Plexi", 48000.0, -12.54);
    // Rates are shown in kHz with no trailing zero (48000 gives "48 kHz", 44100 gives "44.1 kHz"),
    // and loudness is rounded to one decimal place (-12.54 gives "-12.5").
    EXPECT_EQ (libraryCellText (e, LibraryColumn::sampleRate), "48 kHz");
    EXPECT_EQ (libraryCellText (e, LibraryColumn::loudness), "-12.5 dB");
    EXPECT_EQ (libraryCellText (e, LibraryColumn::date), "2026-12-14");
    e.sampleRate = 44100.0;
    EXPECT_EQ (libraryCellText (e, LibraryColumn::sampleRate), "44.1 kHz");
    e.sampleRate.reset();
    e.loudness.reset();
    EXPECT_EQ (libraryCellText (e, LibraryColumn::sampleRate), dash);
    EXPECT_EQ (libraryCellText (e, LibraryColumn::loudness), dash);
    e.valid = false;
    // An unreadable entry reads "unreadable" in the architecture column even though its
    // architecture field still holds "WaveNet".
    EXPECT_EQ (libraryCellText (e, LibraryColumn::architecture), "unreadable");
}

TEST (LibraryListing, TheSortSurvivesItsSavedForm)
{
    // Every column id from 1 to kLibraryColumnCount, in both directions, must decode back to the
    // sort it was encoded from.
    for (int id = 1; id <= kLibraryColumnCount; ++id)
        for (const bool ascending : { true, false })
        {
            const LibrarySort sort { (LibraryColumn) id, ascending };
            EXPECT_EQ (decodeLibrarySort (encodeLibrarySort (sort)), sort) << encodeLibrarySort (sort);
        }
    EXPECT_EQ (encodeLibrarySort ({ LibraryColumn::date, false }), "-date");
    // Empty, bare-sign, unknown, doubled-sign and upper-case keys all decode to the default
    // LibrarySort.
    for (const auto* unknown : { "", "-", "colour", "--name", "NAME" })
        EXPECT_EQ (decodeLibrarySort (unknown), LibrarySort {}) << unknown;
}

TEST (LibraryListing, EveryWordOfTheFilterMustAppear)
{
    const auto e = entry ("Marshall Plexi 1968", 48000.0, {});
    struct Case { const char* filter; bool matches; };
    // Empty and blank filters match everything, and words match in any order and case. "own" is
    // not a whole word of the shown fields, so a word matches as part of a longer text. One absent
    // word ("lstm") rejects the entry even when "plexi" matches.
    for (const auto& c : { Case { "", true }, Case { "   ", true }, Case { "plexi", true }, Case { "1968 MARSHALL", true },
                           Case { "wavenet standard", true }, Case { "own", true }, Case { "models", true },
                           Case { "plexi lstm", false }, Case { "fender", false } })
        EXPECT_EQ (libraryEntryMatches (e, c.filter), c.matches) << c.filter;
}

TEST (LibraryListing, UnknownValuesComeLastWhicheverWayTheColumnGoes)
{
    // Traced: by rate ascending, c (44100) then b (96000) then a (none), giving 2, 1, 0. By
    // loudness descending, c (-10) then a (-20) then b (none), giving 2, 0, 1.
    const std::vector<LocalLibraryEntry> entries { entry ("a", {}, -20.0), entry ("b", 96000.0, {}), entry ("c", 44100.0, -10.0) };
    EXPECT_EQ (visibleLibraryRows (entries, {}, { LibraryColumn::sampleRate, true }), (std::vector<int> { 2, 1, 0 }));
    EXPECT_EQ (visibleLibraryRows (entries, {}, { LibraryColumn::sampleRate, false }), (std::vector<int> { 1, 2, 0 }));
    EXPECT_EQ (visibleLibraryRows (entries, {}, { LibraryColumn::loudness, true }), (std::vector<int> { 0, 2, 1 }));
    EXPECT_EQ (visibleLibraryRows (entries, {}, { LibraryColumn::loudness, false }), (std::vector<int> { 2, 0, 1 }));
}

TEST (LibraryListing, MergingBatchesGivesTheOrderOfSortingEverything)
{
    // The fixed seed makes the 300 entries, and so any failure, repeat on every run.
    std::mt19937 random (7);
    std::vector<LocalLibraryEntry> entries;
    for (int i = 0; i < 300; ++i)
    {
        // Only 50 distinct names and three rates among 300 entries give many ties. Each file is
        // made distinct by its index on the next lines.
        const auto name = "capture " + juce::String ((int) (random() % 50));
        // About a third of the entries have no rate. The others have 44100, 48000 or 51900.
        auto e = entry (name.toRawUTF8(), (random() % 3 == 0) ? std::optional<double>() : std::optional<double> (44100.0 + (double) (random() % 3) * 3900.0), {});
        e.file = juce::File ("/music").getChildFile (juce::String (i) + ".nam");
        entries.push_back (e);
    }
    for (const auto column : { LibraryColumn::name, LibraryColumn::sampleRate })
    {
        // The name column sorts ascending and the rate column descending, so both directions are
        // covered.
        const LibrarySort sort { column, column == LibraryColumn::name };
        std::vector<int> merged;
        // Batches start at 0, 37 and so on up to 296, which makes nine calls. Each call passes
        // every entry so far, capped at 300, together with the index where the new ones begin.
        for (int first = 0; first < (int) entries.size(); first += 37)
        {
            std::vector<LocalLibraryEntry> upTo (entries.begin(), entries.begin() + juce::jmin ((int) entries.size(), first + 37));
            mergeNewLibraryRows (merged, upTo, first, "capture", sort);
        }
        EXPECT_EQ (merged, visibleLibraryRows (entries, "capture", sort)) << libraryColumnKey (column);
    }
}
} // namespace
} // namespace rigforge
