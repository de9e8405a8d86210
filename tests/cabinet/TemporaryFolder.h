#pragma once

// A folder in the temporary directory for a test's files, removed with everything in it when the
// test ends.

#include <cstdint>
#include <vector>

#include <juce_core/juce_core.h>

namespace rigforge::test
{
/** A folder in the temporary directory, removed with everything in it at the end of the test. */
class TemporaryFolder
{
public:
    TemporaryFolder()
        : folder (juce::File::getSpecialLocation (juce::File::tempDirectory).getNonexistentChildFile ("rigforge-cabinet-test", ""))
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
