#pragma once

// Bookmarks: remembering a user-chosen file across launches. A bookmark is a small versioned
// record of the file's absolute path and identity (size, modification time in nanoseconds, device, inode). It
// resolves to the recorded path while the file is there; a file that was moved or renamed inside
// one of the search folders (the program's library folders) is found again by identity, and the
// caller receives a refreshed bookmark for its new place.

#include <memory>

#include <juce_core/juce_core.h>

namespace rigforge::security
{
/** Stands for access to one resolved file for as long as it lives. On this platform files need
    no extra permission, so it only remembers the path. */
class ScopedResourceAccess
{
public:
    virtual ~ScopedResourceAccess() = default;
};

/** An empty block when the path is empty or names no existing file. */
juce::MemoryBlock createBookmark (const juce::String& path);

/** True for a block written by createBookmark. Blocks from elsewhere (another platform's
    bookmark data, damaged bytes) are not ours; loaders treat them as absent and use the plain path. */
bool isRecognisedBookmark (const juce::MemoryBlock& block);

/** Resolves `block`, filling `path` and, when the file has moved or changed, `refreshed`. Returns
    no access object and fills `error` when the block is empty, not ours, or names a file that can
    no longer be found. */
std::unique_ptr<ScopedResourceAccess> resolveBookmark (const juce::MemoryBlock& block, juce::String& path,
                                                       juce::MemoryBlock& refreshed, juce::String& error,
                                                       const juce::Array<juce::File>& searchFolders = {});
} // namespace rigforge::security
