// Which files previous / next steps through and in which order: the order a file manager shows
// (names without case, numbers by value), the kind's extensions in any case, hidden files left
// out, wrapping round, and where stepping starts when the playing file is a library copy.

#include <gtest/gtest.h>

#include "content/assets/FolderStepping.h"
#include "support/TemporaryFolder.h"

namespace rigforge
{
namespace
{
juce::StringArray namesOf (const std::vector<juce::File>& files)
{
    juce::StringArray names;
    for (const auto& file : files)
        names.add (file.getFileName());
    return names;
}

class FolderSteppingTest : public ::testing::Test
{
protected:
    FolderSteppingTest()
    {
        for (const auto* name : { "amp 10.nam", "amp 2.nam", "Amp 1.nam", ".hidden.nam", "notes.txt", "B.JSON", "a.nam",
                                  "amp 2.json", "cab.wav" })
            folder.write (juce::String ("Amps/") + name, "x");
        folder.file ("Amps/sub.nam").createDirectory(); // a folder with a model's name is no model
    }
    juce::File amps() const { return folder.file ("Amps"); }

    test::TemporaryFolder folder;
};

TEST_F (FolderSteppingTest, FilesComeInNaturalOrderWithTheKindsExtensionsOnly)
{
    const auto models = stepping::filesInNaturalOrder (amps(), stepping::extensionsFor (AssetKind::model));
    EXPECT_EQ (namesOf (models), juce::StringArray ({ "a.nam", "Amp 1.nam", "amp 2.json", "amp 2.nam", "amp 10.nam", "B.JSON" }));
    const auto responses = stepping::filesInNaturalOrder (amps(), stepping::extensionsFor (AssetKind::impulseResponse));
    EXPECT_EQ (namesOf (responses), juce::StringArray ({ "cab.wav" }));
    EXPECT_TRUE (stepping::filesInNaturalOrder (folder.file ("missing"), { ".nam" }).empty());
}

TEST_F (FolderSteppingTest, CandidatesStartAtTheNeighbourAndWrapRound)
{
    const auto extensions = stepping::extensionsFor (AssetKind::model);
    struct Case { const char* current; int direction; juce::StringArray expected; };
    const Case cases[] = {
        { "amp 2.nam", 1, { "amp 10.nam", "B.JSON", "a.nam", "Amp 1.nam", "amp 2.json" } },
        { "amp 2.nam", -1, { "amp 2.json", "Amp 1.nam", "a.nam", "B.JSON", "amp 10.nam" } },
        { "B.JSON", 1, { "a.nam", "Amp 1.nam", "amp 2.json", "amp 2.nam", "amp 10.nam" } },
        { "a.nam", -1, { "B.JSON", "amp 10.nam", "amp 2.nam", "amp 2.json", "Amp 1.nam" } },
        // No longer in the folder: from where it would sort, every file once.
        { "amp 5.nam", 1, { "amp 10.nam", "B.JSON", "a.nam", "Amp 1.nam", "amp 2.json", "amp 2.nam" } },
        { "amp 5.nam", -1, { "amp 2.nam", "amp 2.json", "Amp 1.nam", "a.nam", "B.JSON", "amp 10.nam" } },
    };
    for (const auto& c : cases)
    {
        const stepping::Position from { amps(), amps().getChildFile (c.current) };
        EXPECT_EQ (namesOf (stepping::candidates (from, c.direction, extensions)), c.expected) << c.current << " " << c.direction;
    }
}

TEST_F (FolderSteppingTest, WithNoCurrentFileNextStartsAtTheFirstAndPreviousAtTheLast)
{
    const auto extensions = stepping::extensionsFor (AssetKind::model);
    const stepping::Position from { amps(), {} };
    EXPECT_EQ (namesOf (stepping::candidates (from, 1, extensions)).joinIntoString ("|"),
               "a.nam|Amp 1.nam|amp 2.json|amp 2.nam|amp 10.nam|B.JSON");
    EXPECT_EQ (namesOf (stepping::candidates (from, -1, extensions))[0], "B.JSON");
}

TEST_F (FolderSteppingTest, AFolderWithOnlyTheCurrentFileHasNothingToStepTo)
{
    const auto alone = folder.write ("Alone/only.wav", "x");
    EXPECT_TRUE (stepping::candidates ({ alone.getParentDirectory(), alone }, 1, { ".wav" }).empty());
    EXPECT_TRUE (stepping::candidates ({ folder.file ("missing"), {} }, 1, { ".wav" }).empty());
}

TEST_F (FolderSteppingTest, StartingPointFollowsTheFileThePlayerChoseNotItsLibraryCopy)
{
    const auto chosen = amps().getChildFile ("amp 2.nam");
    const auto copy = folder.write ("Library/Models/amp 2.nam", "x");
    const auto fallback = folder.file ("Library/Models");

    // Chosen in this run: its own file.
    auto from = stepping::startingPoint (copy.getFullPathName(), chosen, {}, fallback);
    EXPECT_EQ (from.current, chosen);
    EXPECT_EQ (from.folder, amps());
    // After a restart only the last folder browsed is known: the file of that name in it.
    from = stepping::startingPoint (copy.getFullPathName(), {}, amps().getFullPathName(), fallback);
    EXPECT_EQ (from.current, chosen);
    // A file loaded some other way (a download): the library's own folder.
    const auto download = folder.write ("Library/Models/download-1f2e.nam", "x");
    from = stepping::startingPoint (download.getFullPathName(), chosen, amps().getFullPathName(), fallback);
    EXPECT_EQ (from.current, download);
    // Nothing loaded: before the first file of the fallback folder.
    from = stepping::startingPoint ({}, chosen, amps().getFullPathName(), fallback);
    EXPECT_EQ (from.folder, fallback);
    EXPECT_EQ (from.current, juce::File());
}
} // namespace
} // namespace rigforge
