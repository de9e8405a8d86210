#pragma once

// A temporary folder for a test's files, removed with everything in it at the end.

#include <juce_core/juce_core.h>

namespace rigforge::test
{
class TemporaryFolder
{
public:
    TemporaryFolder() : folder (juce::File::createTempFile ("rigforge-test"))
    {
        folder.createDirectory();
    }
    ~TemporaryFolder() { folder.deleteRecursively(); }

    const juce::File& path() const noexcept { return folder; }
    juce::File file (const juce::String& relativePath) const { return folder.getChildFile (relativePath); }

    /** Writes `bytes` to a file below the folder, creating its parent folders. */
    juce::File write (const juce::String& relativePath, const juce::String& bytes) const
    {
        auto target = file (relativePath);
        target.getParentDirectory().createDirectory();
        target.replaceWithText (bytes);
        return target;
    }

private:
    juce::File folder;
};
} // namespace rigforge::test
