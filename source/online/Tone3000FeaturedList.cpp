/*
 * Finds the folder of shipped Tone3000 resources and reads the featured list from it. An override
 * folder, read and written under the rig state lock, takes precedence. Otherwise fixed places
 * beside the program are tried, then a "resources/tone3000" folder in up to eight folders above
 * it. Local model addresses resolve to files inside that folder, and the featured document read
 * from there is passed to readTone3000FeaturedDocument.
 */
#include "online/Tone3000FeaturedList.h"

#include "online/Tone3000FeaturedDocument.h"
#include "online/Tone3000Text.h"

namespace rigforge
{
namespace
{
constexpr int kFolderWalkDepth = 8;
} // namespace

void Tone3000FeaturedList::setResourceFolder (const juce::File& folder)
{
    const StateLock::ScopedLockType lock (client.rigState().stateLock);
    folderOverride = folder;
}

juce::File Tone3000FeaturedList::resourceFolder() const
{
    {
        // The lock covers only the override; the search below runs without it.
        const StateLock::ScopedLockType lock (client.rigState().stateLock);
        if (folderOverride != juce::File())
            return folderOverride;
    }
    return locateResourceFolder();
}

juce::File Tone3000FeaturedList::locateResourceFolder()
{
    const auto executable = juce::File::getSpecialLocation (juce::File::currentExecutableFile);
    const auto application = juce::File::getSpecialLocation (juce::File::currentApplicationFile);
    const auto bundled = executable.getParentDirectory().getParentDirectory().getChildFile ("Resources").getChildFile ("tone3000");
    const auto besideLibrary = executable.getSiblingFile ("Resources").getChildFile ("tone3000"); // the LV2 bundle
    // Installed or unpacked anywhere: <prefix>/bin beside <prefix>/share/rigforge. Before the walk
    // below, so that a "resources" folder above an installed program is never taken for its own.
    const auto installed = executable.getParentDirectory().getSiblingFile ("share").getChildFile ("rigforge").getChildFile ("tone3000");
    // The first of these that is an existing directory is taken, in this order.
    for (const auto& candidate : { bundled, application.getChildFile ("Contents/Resources/tone3000"), besideLibrary, installed })
        if (candidate.isDirectory())
            return candidate;

    // Beside a development build: "resources/tone3000" in one of the folders above the program.
    auto folder = (application.exists() ? application : executable).getParentDirectory();
    for (int depth = 0; depth < kFolderWalkDepth && folder.isDirectory(); ++depth)
    {
        const auto candidate = folder.getChildFile ("resources").getChildFile ("tone3000");
        if (candidate.isDirectory())
            return candidate;
        folder = folder.getParentDirectory();
    }
    // When nothing is found, the bundle path is returned even though it does not exist, so a later
    // missing-file error names that path.
    return bundled;
}

bool Tone3000FeaturedList::isLocalModelAddress (const juce::String& address)
{
    return address.trim().startsWithIgnoreCase (kLocalAddressPrefix);
}

juce::File Tone3000FeaturedList::localModelFile (const juce::String& address) const
{
    const auto path = address.trim().substring (juce::String (kLocalAddressPrefix).length());
    // Rejects an empty path and any absolute or slash-led path. isAChildOf then rejects a path
    // that leaves the folder through "..". Both cases return an empty file.
    if (! isLocalModelAddress (address) || path.isEmpty() || path.startsWith ("/") || juce::File::isAbsolutePath (path))
        return {};
    const auto folder = resourceFolder();
    const auto file = folder.getChildFile (path);
    return file.isAChildOf (folder) ? file : juce::File();
}

std::vector<Tone3000ResultGroupInfo> Tone3000FeaturedList::loadTone3000FeaturedList (juce::String& error)
{
    error = {};
    const auto file = resourceFolder().getChildFile (kFileName);
    const auto path = file.getFullPathName();
    if (! file.existsAsFile())
    {
        error = "Featured list file is missing: " + path;
        return {};
    }
    juce::MemoryBlock bytes;
    file.loadFileAsData (bytes);
    // Trimmed, so a file holding only whitespace counts as empty.
    const auto text = tone3000json::answerText (bytes.getData(), bytes.getSize()).trim();
    if (text.isEmpty())
    {
        error = "Featured list file is empty or unreadable: " + path;
        return {};
    }

    int variantCount = 0;
    auto groups = readTone3000FeaturedDocument (text, client.siteAddress(), path, error, variantCount);
    // The document reader has already set the error in this case.
    if (groups.empty())
        return {};
    client.rigState().setStatusMessage ("Tone3000 featured: loaded " + juce::String (variantCount) + " curated models across "
                                        + juce::String (groups.size()) + " featured picks");
    return groups;
}
} // namespace rigforge
