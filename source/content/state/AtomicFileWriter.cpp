/*
 * Writes a whole byte block to a file through a temporary sibling file that is then renamed over
 * the target. The POSIX path uses mkstemp, fsync and rename, and the Windows path uses JUCE's
 * TemporaryFile. Temporary names start with temporaryPrefix, which is how removeLeftovers later
 * finds files that an interrupted write left behind.
 */
#include "content/state/AtomicFileWriter.h"

#if ! JUCE_WINDOWS
 #include <cerrno>
 #include <fcntl.h>
 #include <unistd.h>
#endif

namespace rigforge
{
namespace
{
#if ! JUCE_WINDOWS
bool writeAll (int fd, const char* data, size_t size)
{
    while (size > 0)
    {
        // write may store fewer bytes than asked or be interrupted by a signal, so the loop
        // retries on EINTR and advances past partial writes; a zero return ends it so it cannot
        // spin forever.
        const auto written = ::write (fd, data, size);
        if (written < 0 && errno == EINTR)
            continue;
        if (written <= 0)
            return false;
        data += written;
        size -= (size_t) written;
    }
    return true;
}

/** Makes the rename itself durable (best effort: some file systems refuse fsync on folders). */
void syncFolder (const juce::File& folder)
{
    const int fd = ::open (folder.getFullPathName().toRawUTF8(), O_RDONLY | O_DIRECTORY);
    if (fd >= 0)
    {
        ::fsync (fd);
        ::close (fd);
    }
}

bool replaceOnPosix (const juce::File& target, const void* data, size_t size)
{
    // For target standalone-state.bin the pattern is .standalone-state.bin.tmp-XXXXXX; mkstemp
    // replaces the six X characters in place, so pattern then names the file it created.
    auto pattern = target.getSiblingFile (AtomicFileWriter::temporaryPrefix (target) + "XXXXXX").getFullPathName().toStdString();
    const int fd = ::mkstemp (pattern.data());
    if (fd < 0)
        return false;

    // The data is flushed to disk before the rename, so the target's name never points at bytes
    // that are not yet stored; on any failure the temporary file is unlinked.
    const bool written = writeAll (fd, static_cast<const char*> (data), size) && ::fsync (fd) == 0;
    const bool closed = ::close (fd) == 0;
    if (! (written && closed) || ::rename (pattern.c_str(), target.getFullPathName().toRawUTF8()) != 0)
    {
        ::unlink (pattern.c_str());
        return false;
    }
    syncFolder (target.getParentDirectory());
    return true;
}
#else
bool replaceWithTemporaryFile (const juce::File& target, const void* data, size_t size)
{
    juce::TemporaryFile temporary (target, juce::TemporaryFile::useHiddenFile);
    {
        juce::FileOutputStream out (temporary.getFile());
        if (! out.openedOk() || ! out.write (data, size))
            return false;
        out.flush();
        if (out.getStatus().failed())
            return false;
    }
    return temporary.overwriteTargetFileWithTemporary();
}
#endif
} // namespace

juce::String AtomicFileWriter::temporaryPrefix (const juce::File& target)
{
    return "." + target.getFileName() + ".tmp-";
}

bool AtomicFileWriter::replace (const juce::File& target, const void* data, size_t size)
{
    if (target == juce::File() || target.isDirectory() || (data == nullptr && size > 0))
        return false;
#if ! JUCE_WINDOWS
    return replaceOnPosix (target, data, size);
#else
    return replaceWithTemporaryFile (target, data, size);
#endif
}

void AtomicFileWriter::removeLeftovers (const juce::File& target)
{
    const auto folder = target.getParentDirectory();
    if (! folder.isDirectory())
        return;
    for (const auto& leftover : folder.findChildFiles (juce::File::findFiles, false, temporaryPrefix (target) + "*"))
        leftover.deleteFile();
}
} // namespace rigforge
