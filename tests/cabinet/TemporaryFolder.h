#pragma once

// A folder in the temporary directory for a test's files, removed with everything in it when the
// test ends.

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
        : folder (juce::File::getSpecialLocation (juce::File::tempDirectory).getChildFile ("rigforge-cabinet-" + juce::Uuid().toString()))
    {
        folder.createDirectory();
    }
    ~TemporaryFolder() { folder.deleteRecursively(); }

    juce::File file (const juce::String& name) const { return folder.getChildFile (name); }

    juce::File write (const juce::String& name, const std::vector<std::uint8_t>& bytes) const
    {
        auto target = file (name);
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
