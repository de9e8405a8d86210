/*
 * Turns a file path into a small binary bookmark and back. createBookmark stats the file, and
 * encode stores a magic tag, a version byte, the file's size, modification time in nanoseconds,
 * device and inode, then the path's UTF-8 bytes. resolveBookmark decodes that record and uses the
 * stored path while a regular file is there; otherwise it searches the given folders for a file
 * with the same unchanged identity. When the file was found elsewhere or has changed, it also
 * hands back a re-encoded record for the caller to store instead.
 */
#include "platform/Bookmarks.h"

#include "platform/UntrustedText.h"

#include <sys/stat.h>

namespace rigforge::security
{
namespace
{
constexpr char kMagic[4] = { 'R', 'F', 'B', 'K' };
constexpr juce::uint8 kVersion = 1;
// 4 + 1 + 32 + 4 = 41 bytes come before the path, and decode requires the path to fill exactly the
// rest.
constexpr size_t kHeaderSize = 4 + 1 + 8 * 4 + 4; // magic, version, identity, path length
// Decoded path lengths above 64 KiB are refused.
constexpr size_t kMaximumPathBytes = 64 * 1024;
// findByIdentity skips files whose path relative to a search folder holds this many slashes or
// more.
constexpr int kMaximumSearchDepth = 6;

struct FileIdentity
{
    juce::uint64 size = 0;
    juce::int64 modifiedNs = 0;
    juce::uint64 device = 0;
    juce::uint64 inode = 0;

    // Device and inode pin the file itself, whatever its path; this is used only through
    // unchangedFrom.
    bool sameFileAs (const FileIdentity& other) const noexcept { return device == other.device && inode == other.inode; }
    bool unchangedFrom (const FileIdentity& other) const noexcept
    {
        return sameFileAs (other) && size == other.size && modifiedNs == other.modifiedNs;
    }
};

struct BookmarkRecord
{
    juce::String path;
    FileIdentity identity;
};

bool identityOf (const juce::File& file, FileIdentity& identity)
{
    struct stat info {};
    // stat follows symbolic links, so a link to a regular file qualifies; folders, devices and
    // missing files do not.
    if (::stat (file.getFullPathName().toRawUTF8(), &info) != 0 || ! S_ISREG (info.st_mode))
        return false;
    identity.size = (juce::uint64) info.st_size;
    // Nanoseconds straight from stat: JUCE's file times have whole-second resolution here.
    identity.modifiedNs = (juce::int64) info.st_mtim.tv_sec * 1000000000 + (juce::int64) info.st_mtim.tv_nsec;
    identity.device = (juce::uint64) info.st_dev;
    identity.inode = (juce::uint64) info.st_ino;
    return true;
}

juce::MemoryBlock encode (const BookmarkRecord& record)
{
    juce::MemoryOutputStream out;
    out.write (kMagic, sizeof (kMagic));
    out.writeByte ((char) kVersion);
    out.writeInt64 ((juce::int64) record.identity.size);
    out.writeInt64 (record.identity.modifiedNs);
    out.writeInt64 ((juce::int64) record.identity.device);
    out.writeInt64 ((juce::int64) record.identity.inode);
    const auto utf8 = record.path.toUTF8();
    // The length counts UTF-8 bytes, not characters, so an é in the path counts as 2.
    const auto pathBytes = (int) std::strlen (utf8.getAddress());
    out.writeInt (pathBytes);
    out.write (utf8.getAddress(), (size_t) pathBytes);
    return out.getMemoryBlock();
}

std::optional<BookmarkRecord> decode (const juce::MemoryBlock& block)
{
    // A block shorter than the 41-byte header, or one with another tag, is rejected before
    // anything is read.
    if (block.getSize() < kHeaderSize || std::memcmp (block.getData(), kMagic, sizeof (kMagic)) != 0)
        return std::nullopt;

    juce::MemoryInputStream in (block, false);
    in.skipNextBytes (sizeof (kMagic));
    if ((juce::uint8) in.readByte() != kVersion)
        return std::nullopt;

    BookmarkRecord record;
    record.identity.size = (juce::uint64) in.readInt64();
    record.identity.modifiedNs = in.readInt64();
    record.identity.device = (juce::uint64) in.readInt64();
    record.identity.inode = (juce::uint64) in.readInt64();
    const int pathBytes = in.readInt();
    // The declared length must fill the block exactly: a 51-byte block needs 10. A truncated
    // block, one with trailing bytes, or an empty path is rejected.
    if (pathBytes <= 0 || (size_t) pathBytes > kMaximumPathBytes || (size_t) pathBytes != block.getSize() - kHeaderSize)
        return std::nullopt;

    juce::MemoryBlock utf8;
    in.readIntoMemoryBlock (utf8, pathBytes);
    // Strictly checked: JUCE's own check passes overlong forms its strings then mis-measure.
    if (! decodeUntrustedUtf8 (utf8.getData(), (size_t) pathBytes, record.path))
        return std::nullopt;
    // Only absolute paths are accepted, matching what createBookmark stores.
    if (! juce::File::isAbsolutePath (record.path))
        return std::nullopt;
    return record;
}

/** Looks for the file with `identity` below `folder`, a few levels deep. A moved or renamed file
    keeps its inode, size and modification time; requiring all of them keeps a new file that
    reused a deleted file's inode from being taken for it. */
juce::File findByIdentity (const juce::File& folder, const FileIdentity& identity)
{
    if (! folder.isDirectory())
        return {};
    for (const auto& entry : juce::RangedDirectoryIterator (folder, true, "*", juce::File::findFiles))
    {
        // A file directly in the folder has 0 slashes, and one six folders down is skipped. The
        // iterator still walks the deeper folders; their files are only passed over.
        if (entry.getFile().getRelativePathFrom (folder).retainCharacters ("/").length() >= kMaximumSearchDepth)
            continue;
        FileIdentity candidate;
        // The first matching file in the iterator's order wins.
        if (identityOf (entry.getFile(), candidate) && candidate.unchangedFrom (identity))
            return entry.getFile();
    }
    return {};
}

class FileAccess final : public ScopedResourceAccess
{
public:
    explicit FileAccess (juce::File resolved) : file (std::move (resolved)) {}

private:
    juce::File file;
};
} // namespace

juce::MemoryBlock createBookmark (const juce::String& path)
{
    // An empty or relative path gives an empty block, which decode and resolveBookmark both
    // reject.
    if (path.isEmpty() || ! juce::File::isAbsolutePath (path))
        return {};
    // The stored form is the full path name, and resolveBookmark compares against it to decide
    // whether to refresh.
    BookmarkRecord record { juce::File (path).getFullPathName(), {} };
    // Only a regular file that can be stat-ed gets a bookmark.
    if (! identityOf (juce::File (record.path), record.identity))
        return {};
    return encode (record);
}

bool isRecognisedBookmark (const juce::MemoryBlock& block)
{
    return decode (block).has_value();
}

std::unique_ptr<ScopedResourceAccess> resolveBookmark (const juce::MemoryBlock& block, juce::String& path,
                                                       juce::MemoryBlock& refreshed, juce::String& error,
                                                       const juce::Array<juce::File>& searchFolders)
{
    // Every output is cleared first, so on failure path and refreshed are empty and only error is
    // set.
    path.clear();
    refreshed.reset();
    error.clear();

    if (block.isEmpty())
    {
        error = "Bookmark data is empty.";
        return nullptr;
    }
    const auto record = decode (block);
    if (! record)
    {
        error = "Bookmark data is not recognised.";
        return nullptr;
    }

    juce::File file (record->path);
    FileIdentity current;
    // The stored path is used whenever a regular file is there, even one whose identity has
    // changed; the search runs only when there is none.
    if (! identityOf (file, current))
    {
        for (const auto& folder : searchFolders)
            if ((file = findByIdentity (folder, record->identity)) != juce::File())
                break;
        // The match is stat-ed again so that current holds its identity for the refresh below.
        if (file == juce::File() || ! identityOf (file, current))
        {
            error = "The file is no longer at " + record->path + ".";
            return nullptr;
        }
    }

    path = file.getFullPathName();
    // refreshed stays empty when nothing moved or changed. A file edited in place keeps its path
    // but gets its new size and time stored.
    if (path != record->path || ! current.unchangedFrom (record->identity))
        refreshed = encode ({ path, current });
    return std::make_unique<FileAccess> (file);
}
} // namespace rigforge::security
