#pragma once

// The standalone shell's own settings file, where the shell keeps the plug-in state under
// "filterState". The program keeps that copy current so the shell never restores an older state.

#include <juce_data_structures/juce_data_structures.h>

namespace rigforge
{
class ShellSettings
{
public:
    static constexpr const char* kFilterStateKey = "filterState";

    /** The options the standalone shell opens its settings with on this platform. */
    static juce::PropertiesFile::Options shellOptions();
    /** The shell's settings file (~/.config/Rigforge.settings on Linux, Library/Application
        Support/Rigforge.settings in the home folder on macOS). */
    static juce::File defaultFile();

    explicit ShellSettings (juce::File settingsFile) : file (std::move (settingsFile)) {}

    /** The stored block; empty when the file is not valid or the text is not a block. */
    juce::MemoryBlock readFilterState() const;

    /** Stores the block under "filterState" and saves the file at once, only when the stored text
        differs. An empty block is not stored. */
    void writeFilterState (const juce::MemoryBlock& block) const;

    const juce::File& getFile() const noexcept { return file; }

private:
    juce::File file;
};
} // namespace rigforge
