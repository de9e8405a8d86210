/*
 * Turns a load request into an absolute path, through the platform bookmark when the request
 * carries one. Failure is reported as a status message built from the kind's failure prefix.
 * fileAtPath both normalises the path and tests whether the file exists.
 */
#include "content/assets/RequestFile.h"

namespace rigforge
{
juce::File fileAtPath (const juce::String& path)
{
    // An empty path names no file, so a check that requires a file fails with "file not found".
    if (path.isEmpty())
        return {};
    return juce::File::isAbsolutePath (path) ? juce::File (path) : juce::File::getCurrentWorkingDirectory().getChildFile (path);
}

RequestFile resolveRequestFile (LoadRequest& request, const AssetWords& words, bool requireExistingFile,
                                const juce::Array<juce::File>& searchFolders)
{
    RequestFile result;
    if (! request.bookmark.isEmpty() && ! security::isRecognisedBookmark (request.bookmark))
        request.bookmark.reset(); // another platform's bookmark: load from the plain path

    if (! request.bookmark.isEmpty())
    {
        juce::String resolvedPath, error;
        juce::MemoryBlock refreshed;
        // The access object is kept in the result, so the resolved file stays reachable for as
        // long as the caller holds the result.
        result.access = security::resolveBookmark (request.bookmark, resolvedPath, refreshed, error, searchFolders);
        if (result.access == nullptr)
        {
            result.failure = juce::String (words.failurePrefix) + "bookmark access denied"
                             + (error.isEmpty() ? juce::String() : " (" + error + ")");
            return result;
        }
        request.path = resolvedPath;
        // The refreshed bookmark replaces the old one only when one came back; otherwise the
        // request keeps its bookmark.
        if (! refreshed.isEmpty())
            request.bookmark.swapWith (refreshed);
    }

    if (request.path.isNotEmpty())
        request.path = fileAtPath (request.path).getFullPathName();
    // The access object stays set even on this failure.
    if (requireExistingFile && ! fileAtPath (request.path).existsAsFile())
        result.failure = juce::String (words.failurePrefix) + "file not found";
    return result;
}
} // namespace rigforge
