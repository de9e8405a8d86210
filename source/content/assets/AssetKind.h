#pragma once

// The three kinds of asset the rig loads in the background, with the words their status
// messages use.

#include <juce_core/juce_core.h>

#include "content/assets/LibraryFolders.h"

namespace rigforge
{
/** The IR path that stands for the built-in synthetic cabinet. */
inline constexpr const char* kSyntheticCabMarker = "__synthetic-default-cab-ir__";

enum class AssetKind
{
    model,
    impulseResponse,
    cabinetModel,
};

/** What the status line says about one kind's loads. */
struct AssetWords
{
    const char* alreadyInProgress;
    const char* loading;
    const char* failurePrefix;
    const char* loadedPrefix;
    LibraryKind libraryFolder;
};

inline const AssetWords& wordsFor (AssetKind kind) noexcept
{
    static const AssetWords model { "Model load already in progress...", "Loading model...", "Model load failed: ",
                                    "Model loaded: ", LibraryKind::models };
    static const AssetWords impulseResponse { "IR load already in progress...", "Loading IR...", "IR load failed: ",
                                              "IR loaded: ", LibraryKind::impulseResponses };
    static const AssetWords cabinetModel { "Cab NAM load already in progress...", "Loading cab NAM...",
                                           "Cab NAM load failed: ", "Cab NAM loaded: ", LibraryKind::cabinetModels };
    switch (kind)
    {
        case AssetKind::impulseResponse: return impulseResponse;
        case AssetKind::cabinetModel: return cabinetModel;
        case AssetKind::model: break;
    }
    return model;
}

/** One load as it was asked for. */
struct LoadRequest
{
    juce::String path;
    juce::MemoryBlock bookmark;
    /** The kind's load counter after this load started; a load whose number is no longer the
        latest publishes nothing. */
    int number = 0;
    /** Started by a state restore: the user did not choose anything. */
    bool restoring = false;
    /** The load switches the cabinet mode (impulse responses and cabinet models). */
    bool activate = false;
};
} // namespace rigforge
