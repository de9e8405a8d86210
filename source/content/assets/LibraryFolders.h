#pragma once

// The program's library folders ("Models", "IRs", "NAM Cabs" below the Music folder's
// "Rigforge"), and the rule for copying a user's file into them so that it stays available.

#include <juce_core/juce_core.h>

namespace rigforge
{
enum class LibraryKind
{
    models,
    impulseResponses,
    cabinetModels,
};

class LibraryFolders
{
public:
    /** `root` holds the three folders; an empty root means the user's Music folder / "Rigforge".
        A disabled library never creates folders or copies files (tests and offline tools). */
    explicit LibraryFolders (juce::File root = {}, bool enabled = true);

    bool isEnabled() const noexcept { return enabled; }
    juce::File root() const;

    /** The kind's folder, created when missing (unless the library is disabled). */
    juce::File folder (LibraryKind kind) const;
    juce::Array<juce::File> allFolders() const;

    /** Copies `source` into the kind's folder and returns the path to use from now on: the file
        itself when it already lies in the folder (or is the bundled default model), an existing
        copy of the same name and size, or a fresh copy; the original path when copying fails. */
    juce::String import (LibraryKind kind, const juce::File& source, bool isDefaultModel = false) const;

    static const char* folderName (LibraryKind kind) noexcept;

private:
    juce::File rootFolder;
    bool enabled;
};
} // namespace rigforge
