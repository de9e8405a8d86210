#pragma once

// Replaces a file's content so that a crash, a kill or a full disk at any moment leaves either the
// old content or the new one, never a mixture: the data goes to a temporary file beside the
// target, is flushed to the disk, and only then renamed over the target.

#include <juce_core/juce_core.h>

namespace rigforge
{
class AtomicFileWriter
{
public:
    /** Writes `size` bytes to `target`. Returns false (the target untouched, no temporary file
        left) when any step fails. */
    static bool replace (const juce::File& target, const void* data, size_t size);

    static bool replace (const juce::File& target, const juce::MemoryBlock& block)
    {
        return replace (target, block.getData(), block.getSize());
    }

    /** Removes temporary files that an interrupted write left beside `target`. */
    static void removeLeftovers (const juce::File& target);

    /** The name prefix of the temporary files made for `target`. */
    static juce::String temporaryPrefix (const juce::File& target);
};
} // namespace rigforge
