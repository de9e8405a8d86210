#pragma once

// A temporary folder for a test's files, removed with everything in it at the end.

#include <cstdint>
#include <vector>

#include <juce_core/juce_core.h>

namespace rigforge::test
{
class TemporaryFolder
{
public:
    TemporaryFolder()
        // A unique name: tests run in parallel processes, each with its own folders.
        : folder (juce::File::getSpecialLocation (juce::File::tempDirectory)
                      .getChildFile ("rigforge-test-" + juce::Uuid().toString()))
    {
        folder.createDirectory();
    }
    ~TemporaryFolder() { folder.deleteRecursively(); }

    const juce::File& path() const noexcept { return folder; }
    juce::File file (const juce::String& relativePath) const { return folder.getChildFile (relativePath); }

    /** Writes text to a file below the folder, creating its parent folders. */
    juce::File write (const juce::String& relativePath, const juce::String& text) const
    {
        auto target = file (relativePath);
        target.getParentDirectory().createDirectory();
        target.replaceWithText (text);
        return target;
    }

    /** Writes bytes to a file below the folder (an empty list makes an empty file). */
    juce::File write (const juce::String& relativePath, const std::vector<std::uint8_t>& bytes) const
    {
        auto target = file (relativePath);
        target.getParentDirectory().createDirectory();
        if (bytes.empty())
            target.replaceWithText ({}); // replaceWithData would delete the file instead
        else
            target.replaceWithData (bytes.data(), bytes.size());
        return target;
    }

private:
    juce::File folder;
};
} // namespace rigforge::test
