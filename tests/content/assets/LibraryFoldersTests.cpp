/*
 * Exercises the library folders below a root: where each kind's folder lies and whether it is
 * created. It also covers how import chooses between copying a file in, reusing an earlier copy,
 * overwriting it, or returning the original path unchanged, and checks the default model's
 * candidate list.
 */
#include <gtest/gtest.h>

#include "content/assets/DefaultModel.h"
#include "content/assets/LibraryFolders.h"
#include "support/TemporaryFolder.h"

namespace
{
using namespace rigforge;
using rigforge::test::TemporaryFolder;

TEST (LibraryFolders, CreatesItsFoldersBelowTheRoot)
{
    TemporaryFolder temp;
    LibraryFolders library (temp.file ("Rigforge"));
    EXPECT_EQ (library.folder (LibraryKind::models), temp.file ("Rigforge/Models"));
    EXPECT_EQ (library.folder (LibraryKind::impulseResponses), temp.file ("Rigforge/IRs"));
    EXPECT_EQ (library.folder (LibraryKind::cabinetModels), temp.file ("Rigforge/NAM Cabs"));
    EXPECT_TRUE (temp.file ("Rigforge/NAM Cabs").isDirectory());
}

TEST (LibraryFolders, DefaultRootIsRigforgeInTheMusicFolder)
{
    // An empty root picks the default under the user's music folder, and false keeps the
    // constructor from creating any folders.
    LibraryFolders library ({}, false);
    EXPECT_EQ (library.root(),
               juce::File::getSpecialLocation (juce::File::userMusicDirectory).getChildFile ("Rigforge"));
    EXPECT_FALSE (library.folder (LibraryKind::models).exists()); // disabled: nothing is created
}

TEST (LibraryFolders, ImportCopiesOnceReusesSameSizeAndOverwritesOtherSize)
{
    TemporaryFolder temp;
    LibraryFolders library (temp.file ("Rigforge"));
    const auto outside = temp.write ("Downloads/Plexi.nam", "first version");
    const auto copy = temp.file ("Rigforge/Models/Plexi.nam");

    EXPECT_EQ (library.import (LibraryKind::models, outside), copy.getFullPathName());
    EXPECT_EQ (copy.loadFileAsString(), "first version");

    // Same name and size: the copy is used as it is (even if its bytes differ).
    copy.replaceWithText ("FIRST VERSION");
    // "FIRST VERSION" has the same 13 characters as "first version", so only the size is compared
    // and the altered copy survives. The 23-character text below changes the size and forces an
    // overwrite.
    EXPECT_EQ (library.import (LibraryKind::models, outside), copy.getFullPathName());
    EXPECT_EQ (copy.loadFileAsString(), "FIRST VERSION");

    // Another size: overwritten.
    outside.replaceWithText ("a longer second version");
    EXPECT_EQ (library.import (LibraryKind::models, outside), copy.getFullPathName());
    EXPECT_EQ (copy.loadFileAsString(), "a longer second version");
}

TEST (LibraryFolders, ImportKeepsFilesAlreadyInPlaceAndTheDefaultModel)
{
    TemporaryFolder temp;
    LibraryFolders library (temp.file ("Rigforge"));
    const auto inside = temp.write ("Rigforge/IRs/Sub/room.wav", "RIFF");
    // A file already inside the impulse-response folder, even in a subfolder, comes back as its
    // own path instead of being copied.
    EXPECT_EQ (library.import (LibraryKind::impulseResponses, inside), inside.getFullPathName());

    const auto bundled = temp.write ("app/Resources/default-models/Duzerarazi Zarav.nam", "{}");
    // The third argument marks the file as the default model, which stays where it is and gets no
    // library copy.
    EXPECT_EQ (library.import (LibraryKind::models, bundled, true), bundled.getFullPathName());
    EXPECT_FALSE (temp.file ("Rigforge/Models/Duzerarazi Zarav.nam").exists());
}

TEST (LibraryFolders, FailedCopyKeepsTheOriginalPath)
{
    TemporaryFolder temp;
    LibraryFolders library (temp.file ("Rigforge"));
    const auto source = temp.write ("cab.nam", "abc");
    // A non-empty folder where the copy should go makes the copy impossible.
    temp.write ("Rigforge/NAM Cabs/cab.nam/keep.txt", "x");
    // When the copy cannot be made, import returns the source path instead of the unusable target.
    EXPECT_EQ (library.import (LibraryKind::cabinetModels, source), source.getFullPathName());
}

TEST (DefaultModel, FallsBackToTheFirstCandidateWhenNothingExists)
{
    const auto candidates = defaultModelCandidates();
    ASSERT_GE (candidates.size(), 3);
    for (const auto& candidate : candidates)
        EXPECT_EQ (candidate.getFileName(), "Duzerarazi Zarav.nam");
    const auto chosen = getDefaultModelFile();
    // Whether any candidate exists depends on the machine, so either outcome passes: an existing
    // file, or the first candidate when none exists.
    EXPECT_TRUE (chosen.existsAsFile() || chosen == candidates.getFirst());
}
} // namespace
