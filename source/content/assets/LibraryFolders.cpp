/*
 * Finds the library root and the folder for each kind, creating folders on demand while the
 * library is enabled, and imports a user's file by copying it into its kind's folder. import calls
 * folder(), so the destination folder exists before any copy. The copy goes through a temporary
 * file beside the destination, which replaces the destination only once the copy has succeeded.
 * Each import returns a path the caller can keep: the original, an existing copy or a fresh copy.
 */
#include "content/assets/LibraryFolders.h"

namespace rigforge
{
LibraryFolders::LibraryFolders (juce::File root, bool isEnabled) : rootFolder (std::move (root)), enabled (isEnabled) {}

juce::File LibraryFolders::root() const
{
    // A default-constructed File is the empty root, and an empty root selects the Music folder
    // fallback below.
    if (rootFolder != juce::File())
        return rootFolder;
    return juce::File::getSpecialLocation (juce::File::userMusicDirectory).getChildFile ("Rigforge");
}

const char* LibraryFolders::folderName (LibraryKind kind) noexcept
{
    switch (kind)
    {
        case LibraryKind::models: return "Models";
        case LibraryKind::impulseResponses: return "IRs";
        case LibraryKind::cabinetModels: return "NAM Cabs";
    }
    // Reached only by a value outside the three enumerators, which then falls back to the models
    // folder name.
    return "Models";
}

juce::File LibraryFolders::folder (LibraryKind kind) const
{
    auto result = root().getChildFile (folderName (kind));
    // A disabled library returns the path without touching the disk, so the folder may not exist.
    if (enabled && ! result.isDirectory())
        result.createDirectory();
    return result;
}

juce::Array<juce::File> LibraryFolders::allFolders() const
{
    return { folder (LibraryKind::models), folder (LibraryKind::impulseResponses), folder (LibraryKind::cabinetModels) };
}

juce::String LibraryFolders::import (LibraryKind kind, const juce::File& source, bool isDefaultModel) const
{
    const auto original = source.getFullPathName();
    if (! enabled)
        return original;

    const auto destinationFolder = folder (kind);
    // A file already inside the folder, or the bundled default model, is never duplicated; the
    // caller keeps its path.
    if (source.isAChildOf (destinationFolder) || (kind == LibraryKind::models && isDefaultModel))
        return original;

    const auto destination = destinationFolder.getChildFile (source.getFileName());
    if (destination == source)
        return destination.getFullPathName();
    // A file with the same name and byte count counts as already imported; contents are not
    // compared.
    if (destination.existsAsFile() && destination.getSize() == source.getSize())
        return destination.getFullPathName();

    // Copy beside the destination and move into place, so a failed copy never leaves half a file.
    juce::TemporaryFile temporary (destination);
    if (source.copyFileTo (temporary.getFile()) && temporary.overwriteTargetFileWithTemporary())
        return destination.getFullPathName();
    // When the copy or the move fails, the caller goes on using the source path.
    return original;
}
} // namespace rigforge
