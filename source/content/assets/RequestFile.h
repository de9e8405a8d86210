#pragma once

// Finds the file a load request means: through its bookmark when it carries one of ours (a block
// from elsewhere counts as absent and the plain path is used), then, where the kind asks for it,
// checks that the file is there.

#include <memory>

#include "content/assets/AssetKind.h"
#include "platform/Bookmarks.h"

namespace rigforge
{
struct RequestFile
{
    /** Access to the resolved file; kept until the load ends. */
    std::unique_ptr<security::ScopedResourceAccess> access;
    /** The status message when the file cannot be used; empty when it can. */
    juce::String failure;

    bool failed() const noexcept { return failure.isNotEmpty(); }
};

/** Resolves `request`'s bookmark (replacing its path, and its bookmark when a refreshed one comes
    back), makes the path absolute and, with `requireExistingFile`, fails with "file not found" when the path names no file. */
RequestFile resolveRequestFile (LoadRequest& request, const AssetWords& words, bool requireExistingFile,
                                const juce::Array<juce::File>& searchFolders);

/** The file a path names; a relative path counts from the working folder, an empty one names none. */
juce::File fileAtPath (const juce::String& path);
} // namespace rigforge
