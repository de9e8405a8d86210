/*
 * Tests the path bookmarks: createBookmark turns an absolute path to an existing file into a block
 * of bytes, and resolveBookmark turns such a block back into a path, an access object and an error
 * text. When the file has moved, resolveBookmark searches the folders it is given, matches the
 * file by identity rather than by name, and fills a refreshed block that names the new place.
 * isRecognisedBookmark and resolveBookmark both refuse foreign, damaged or cut blocks. The resolve
 * helper pre-fills the outputs, so each test also shows which outputs resolveBookmark clears.
 */
#include <gtest/gtest.h>

#include "platform/Bookmarks.h"
#include "support/TemporaryFolder.h"

namespace
{
using namespace rigforge::security;
using rigforge::test::TemporaryFolder;

// The four outputs of one resolveBookmark call, kept together so that a test can check all of
// them.
struct Resolution
{
    std::unique_ptr<ScopedResourceAccess> access;
    juce::String path, error;
    juce::MemoryBlock refreshed;
};

// path and refreshed start out as "stale", so an assertion that either is empty shows that
// resolveBookmark cleared it. The empty default for folders means no search.
Resolution resolve (const juce::MemoryBlock& block, const juce::Array<juce::File>& folders = {})
{
    Resolution r;
    r.path = "stale";
    r.refreshed.append ("stale", 5);
    r.access = resolveBookmark (block, r.path, r.refreshed, r.error, folders);
    return r;
}

TEST (Bookmarks, ResolveToTheFileWhileItStaysInPlace)
{
    TemporaryFolder temp;
    const auto model = temp.write ("Models/amp.nam", "{}");
    const auto bookmark = createBookmark (model.getFullPathName());
    ASSERT_FALSE (bookmark.isEmpty());
    EXPECT_TRUE (isRecognisedBookmark (bookmark));

    const auto r = resolve (bookmark);
    ASSERT_NE (r.access, nullptr) << r.error;
    EXPECT_EQ (r.path, model.getFullPathName());
    // The file has not moved, so no replacement block is handed back.
    EXPECT_TRUE (r.refreshed.isEmpty());
    EXPECT_TRUE (r.error.isEmpty());
}

TEST (Bookmarks, FindAMovedFileInTheLibraryByIdentityAndRefresh)
{
    TemporaryFolder temp;
    const auto original = temp.write ("Music/Rigforge/Models/amp.nam", "weights");
    const auto bookmark = createBookmark (original.getFullPathName());
    const auto moved = temp.file ("Music/Rigforge/Models/Moved/renamed amp.nam");
    moved.getParentDirectory().createDirectory();
    // The file is both moved into a subfolder and renamed, so its old path and its old name are
    // both useless.
    ASSERT_TRUE (original.moveFileTo (moved));
    // A different file with the old name must not be mistaken for it.
    temp.write ("Music/Rigforge/IRs/amp.nam", "weights");

    // IRs comes first and holds a file with the old name and the same contents, so a search by
    // name or by contents would stop there before it reached the real file.
    const auto r = resolve (bookmark, { temp.file ("Music/Rigforge/IRs"), temp.file ("Music/Rigforge/Models") });
    ASSERT_NE (r.access, nullptr) << r.error;
    EXPECT_EQ (r.path, moved.getFullPathName());
    ASSERT_FALSE (r.refreshed.isEmpty());

    // The refreshed bookmark names the new place.
    const auto again = resolve (r.refreshed);
    ASSERT_NE (again.access, nullptr);
    EXPECT_EQ (again.path, moved.getFullPathName());
    // The refreshed block already names the current place, so resolving it produces no further
    // refresh.
    EXPECT_TRUE (again.refreshed.isEmpty());
}

TEST (Bookmarks, FailWithAReasonWhenTheFileIsGone)
{
    TemporaryFolder temp;
    const auto file = temp.write ("cab.wav", "RIFF");
    const auto bookmark = createBookmark (file.getFullPathName());
    file.deleteFile();

    // The folder is passed so that the search runs and fails. The error must name the path that is
    // gone.
    const auto r = resolve (bookmark, { temp.path() });
    EXPECT_EQ (r.access, nullptr);
    EXPECT_TRUE (r.path.isEmpty());
    EXPECT_TRUE (r.refreshed.isEmpty());
    EXPECT_TRUE (r.error.contains (file.getFullPathName())) << r.error;
}

TEST (Bookmarks, ANewFileIsNotTakenForADeletedOne)
{
    // File systems reuse a deleted file's inode at once; a new file of the same size written
    // later must still not resolve the old bookmark.
    TemporaryFolder temp;
    const auto library = temp.file ("Rigforge/Models");
    // The loop repeats 20 times because reuse of the inode may not happen on every try. "same
    // size" and "SAME SIZE" are both 9 bytes long, so size alone cannot tell the files apart. Each
    // new name carries the attempt number so that it does not collide with files from earlier
    // attempts.
    for (int attempt = 0; attempt < 20; ++attempt)
    {
        const auto old = temp.write ("Rigforge/Models/old.nam", "same size");
        const auto bookmark = createBookmark (old.getFullPathName());
        old.deleteFile();
        juce::Thread::sleep (2);
        temp.write ("Rigforge/Models/new " + juce::String (attempt) + ".nam", "SAME SIZE");
        const auto r = resolve (bookmark, { library });
        ASSERT_EQ (r.access, nullptr) << "attempt " << attempt << " resolved to " << r.path;
    }
}

TEST (Bookmarks, ForeignAndDamagedBlocksAreNotOurs)
{
    TemporaryFolder temp;
    // Each damaged block below is a copy of this valid block with one change.
    const auto good = createBookmark (temp.write ("a.nam", "x").getFullPathName());

    juce::MemoryBlock macData;
    macData.append ("book\0\0\0\0mark\0\0\0\0", 16);
    // The last 3 bytes are dropped.
    juce::MemoryBlock truncated (good.getData(), good.getSize() - 3);
    juce::MemoryBlock wrongVersion (good);
    // The byte at offset 4 is overwritten; the block's name says this is the version.
    static_cast<char*> (wrongVersion.getData())[4] = 9;
    juce::MemoryBlock lengthLies (good);
    // The byte at offset 37 is the start of the path length (see lengthAt below), so the stated
    // length no longer fits the bytes that follow.
    static_cast<char*> (lengthLies.getData())[37] = 0x7f;
    juce::MemoryBlock extended (good);
    // Trailing bytes after a valid path must also be refused, so a reader has to demand the exact
    // size.
    extended.append ("junk", 4);

    for (const auto* block : { &macData, &truncated, &wrongVersion, &lengthLies, &extended })
    {
        EXPECT_FALSE (isRecognisedBookmark (*block));
        const auto r = resolve (*block);
        EXPECT_EQ (r.access, nullptr);
        EXPECT_FALSE (r.error.isEmpty());
    }

    // An empty block fails with this exact message rather than a generic one.
    const auto empty = resolve ({});
    EXPECT_EQ (empty.access, nullptr);
    EXPECT_EQ (empty.error, "Bookmark data is empty.");
}

TEST (Bookmarks, PathsThatAreNotStrictUtf8AreNotOurs)
{
    TemporaryFolder temp;
    const auto good = createBookmark (temp.write ("a.nam", "x").getFullPathName());
    constexpr size_t lengthAt = 37; // after the magic, the version and the identity
    for (const std::string& path : { std::string ("/etc\xc0\xafpasswd"), std::string ("/caf\xe9.nam"), std::string ("/a\0b", 4),
                                    std::string ("/cut\xe2\x82") })
    {
        // The block keeps the first 37 bytes of a good bookmark and replaces the length and the
        // path. One path has an embedded NUL, built with an explicit length of 4.
        juce::MemoryBlock block (good.getData(), lengthAt);
        // The length is copied in the host's byte order, which equals the format's byte order on
        // little-endian machines.
        const auto length = (juce::uint32) path.size(); // little-endian, like the format
        block.append (&length, 4);
        block.append (path.data(), path.size());
        EXPECT_FALSE (isRecognisedBookmark (block)) << path;
        const auto r = resolve (block);
        EXPECT_EQ (r.access, nullptr) << path;
    }
}

TEST (Bookmarks, NothingToRememberGivesAnEmptyBlock)
{
    TemporaryFolder temp;
    // Four inputs each give an empty block: an empty path, a missing file, a folder and a relative
    // path.
    EXPECT_TRUE (createBookmark ({}).isEmpty());
    EXPECT_TRUE (createBookmark (temp.file ("missing.nam").getFullPathName()).isEmpty());
    EXPECT_TRUE (createBookmark (temp.path().getFullPathName()).isEmpty());
    EXPECT_TRUE (createBookmark ("relative/path.nam").isEmpty());
}
} // namespace
