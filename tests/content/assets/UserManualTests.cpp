// Finding the bundled user guide: the page inside a resources folder, and the first candidate
// that exists wins.

#include <gtest/gtest.h>

#include "content/assets/UserManual.h"

namespace rigforge
{
namespace
{
TEST (UserManual, ThePageLivesInTheResourcesManualFolder)
{
    const juce::File resources ("/opt/rigforge/share/rigforge");
    // userManualIn only builds the path manual/index.html below the given folder; that folder need
    // not exist.
    EXPECT_EQ (userManualIn (resources).getFullPathName(), "/opt/rigforge/share/rigforge/manual/index.html");
    for (const auto& candidate : userManualCandidates())
        EXPECT_TRUE (candidate.getFullPathName().endsWith ("/manual/index.html")) << candidate.getFullPathName();
}

TEST (UserManual, TheFirstExistingCandidateWins)
{
    // The temporary file serves only to give a unique path, which is then made a directory to hold
    // the candidate folders and is deleted recursively at the end.
    juce::TemporaryFile folderName;
    const auto root = folderName.getFile();
    ASSERT_TRUE (root.createDirectory());
    const auto missing = userManualIn (root.getChildFile ("a"));
    const auto second = userManualIn (root.getChildFile ("b"));
    const auto third = userManualIn (root.getChildFile ("c"));
    EXPECT_EQ (firstExistingFile ({ missing, second, third }), juce::File());

    ASSERT_TRUE (third.create());
    // List order decides, not creation order: once both exist, second wins over third, and
    // missing, never created, is skipped.
    EXPECT_EQ (firstExistingFile ({ missing, second, third }), third);
    ASSERT_TRUE (second.create());
    EXPECT_EQ (firstExistingFile ({ missing, second, third }), second);
    root.deleteRecursively();
}
} // namespace
} // namespace rigforge
