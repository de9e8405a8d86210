/*
 * Picks the starting folder for each asset chooser from the state, shows a dialog, and hands the
 * picked file to the loader. Each show method copies what it needs from the state under the lock,
 * then checks folders outside it. A chosen file goes through launch, which drops cancels and
 * vanished files, and then through loadChosenFile. That method remembers the folder and starts the
 * kind's asynchronous load. The dialog is either the one set through setFileDialog or JUCE's own
 * chooser, which this object owns until a new one replaces it.
 */
#include "content/assets/AssetFileChoosers.h"

#include "content/assets/DefaultModel.h"
#include "content/assets/RequestFile.h"
#include "platform/Bookmarks.h"

namespace rigforge
{
namespace
{
juce::File musicFolder() { return juce::File::getSpecialLocation (juce::File::userMusicDirectory); }

// Falls back when the folder is missing or is not a directory, for example a library folder that
// was never created.
juce::File existingFolderOr (const juce::File& folder, const juce::File& fallback)
{
    return folder.isDirectory() ? folder : fallback;
}
} // namespace

juce::File AssetFileChoosers::modelStartFolder (const juce::String& lastModelBrowseDir, const juce::File& defaultModel,
                                                const juce::File& modelsFolder)
{
    const auto last = fileAtPath (lastModelBrowseDir);
    // Skips the default model's folder even when it exists, so the chooser opens on the player's
    // own folders instead.
    if (last.isDirectory() && last != defaultModel.getParentDirectory())
        return last;
    return existingFolderOr (modelsFolder, musicFolder());
}

juce::File AssetFileChoosers::irStartFolder (const juce::String& irPath, const juce::File& irsFolder)
{
    // The synthetic cabinet's marker is not a path, so it becomes an empty File that fails
    // existsAsFile and leads to the IRs folder.
    const auto current = irPath == kSyntheticCabMarker ? juce::File() : fileAtPath (irPath);
    return current.existsAsFile() ? current.getParentDirectory() : irsFolder;
}

juce::File AssetFileChoosers::cabNamStartFolder (const juce::String& cabNamPath, const juce::String& lastCabNamBrowseDir,
                                                 const juce::File& cabsFolder)
{
    // A set cabinet model wins even when its file is gone, because only a non-empty path is
    // checked, not whether the folder exists.
    if (cabNamPath.isNotEmpty())
        return fileAtPath (cabNamPath).getParentDirectory();
    const auto last = fileAtPath (lastCabNamBrowseDir);
    if (last.isDirectory())
        return last;
    return existingFolderOr (cabsFolder, musicFolder());
}

void AssetFileChoosers::launch (const FileChoice& choice, ResultHandler onResult)
{
    auto onChosen = [this, onResult = std::move (onResult)] (const juce::File& result) {
        // A cancel arrives as an empty File, and a file deleted after it was picked is treated the
        // same way. No load starts, and the scene watchers run in place of onResult.
        if (result == juce::File() || ! result.existsAsFile())
        {
            assets.runSceneWatchers();
            return;
        }
        onResult (result);
    };
    // A dialog set through setFileDialog takes precedence over JUCE's chooser.
    if (fileDialog)
        fileDialog (choice, std::move (onChosen));
    else
        showJuceChooser (choice, std::move (onChosen));
}

void AssetFileChoosers::showJuceChooser (const FileChoice& choice, std::function<void (const juce::File&)> onChosen)
{
    // The desktop's own dialog where one is installed (zenity or kdialog on Linux), else JUCE's.
    // A new chooser replaces (and so closes) the one still open.
    chooser = std::make_unique<juce::FileChooser> (choice.title, choice.startFolder, choice.patterns, true);
    // Open mode with files only, so folders cannot be returned as results.
    const auto flags = juce::FileBrowserComponent::openMode | juce::FileBrowserComponent::canSelectFiles;
    // The chooser must stay alive until this callback runs, which is why it is held in a member
    // and not in a local.
    chooser->launchAsync (flags, [onChosen = std::move (onChosen)] (const juce::FileChooser& finished) {
        onChosen (finished.getResult());
    });
}

void AssetFileChoosers::showModelFileChooser()
{
    auto& state = assets.rigState();
    juce::String lastFolder;
    {
        // Only the string is copied under the lock; the start-folder checks that follow touch the
        // file system, so they run after the lock is released.
        const StateLock::ScopedLockType lock (state.stateLock);
        lastFolder = state.settings.lastModelBrowseDir;
    }
    // The default model file is passed so that its folder can be skipped as a start folder.
    const auto start = modelStartFolder (lastFolder, getDefaultModelFile(), assets.libraryFolders().folder (LibraryKind::models));
    launch ({ "Select a NAM model", start, "*.nam;*.json" },
            [this] (const juce::File& result) { loadChosenFile (AssetKind::model, result); });
}

void AssetFileChoosers::showIrFileChooser()
{
    auto& state = assets.rigState();
    juce::String irPath;
    {
        const StateLock::ScopedLockType lock (state.stateLock);
        irPath = state.assets.irPath;
    }
    const auto start = irStartFolder (irPath, assets.libraryFolders().folder (LibraryKind::impulseResponses));
    // AIFF files can be picked, but the reader takes RIFF WAVE only and says so.
    launch ({ "Select a cabinet IR", start, "*.wav;*.aif;*.aiff" },
            [this] (const juce::File& result) { loadChosenFile (AssetKind::impulseResponse, result); });
}

void AssetFileChoosers::showCabNamFileChooser()
{
    auto& state = assets.rigState();
    juce::String cabNamPath, lastFolder;
    {
        const StateLock::ScopedLockType lock (state.stateLock);
        cabNamPath = state.assets.cabNamPath;
        lastFolder = state.settings.lastCabNamBrowseDir;
    }
    const auto start = cabNamStartFolder (cabNamPath, lastFolder, assets.libraryFolders().folder (LibraryKind::cabinetModels));
    launch ({ "Select a cabinet NAM", start, "*.nam;*.json" },
            [this] (const juce::File& result) { loadChosenFile (AssetKind::cabinetModel, result); });
}

void AssetFileChoosers::loadChosenFile (AssetKind kind, const juce::File& file)
{
    auto& state = assets.rigState();
    const auto path = file.getFullPathName();
    // The bookmark is made before any lock is taken, and it is then moved into the load request.
    auto bookmark = security::createBookmark (path);
    // The kind's enum value (0 to 2) indexes the three-element array.
    lastChosen[static_cast<size_t> (kind)] = file;
    // The folder string is built before the lock so that only a swap happens under it.
    auto folder = file.getParentDirectory().getFullPathName();
    // No folder is remembered for impulse responses; irStartFolder works from the current IR path
    // instead.
    if (kind == AssetKind::model || kind == AssetKind::cabinetModel)
    {
        const StateLock::ScopedLockType lock (state.stateLock);
        auto& remembered = kind == AssetKind::model ? state.settings.lastModelBrowseDir : state.settings.lastCabNamBrowseDir;
        remembered.swapWith (folder); // the old folder is freed after the lock
    }
    switch (kind)
    {
        // These are not restore loads; the IR and cabinet-model loads pass true for activate, so
        // they switch the cabinet mode.
        case AssetKind::model: assets.loadModelAsync (path, std::move (bookmark), false); break;
        case AssetKind::impulseResponse: assets.loadIrAsync (path, std::move (bookmark), false, true); break;
        case AssetKind::cabinetModel: assets.loadCabNamAsync (path, std::move (bookmark), false, true); break;
    }
}

juce::File AssetFileChoosers::lastChosenFile (AssetKind kind) const
{
    return lastChosen[static_cast<size_t> (kind)];
}

void AssetFileChoosers::showCabFileChooserForMode()
{
    auto& state = assets.rigState();
    int mode = cabModeNone;
    {
        const StateLock::ScopedLockType lock (state.stateLock);
        mode = state.assets.cabMode;
    }
    // In IR mode, setCabMode(cabModeIr) finds the mode unchanged and returns early. It has still
    // marked the cabinet choice as explicit.
    if (mode == cabModeIr)
    {
        assets.setCabMode (cabModeIr);
        showIrFileChooser();
    }
    else if (mode == cabModeNam)
    {
        // The mode is left alone here; the cabinet-model load is started with activate set.
        showCabNamFileChooser();
    }
    else
    {
        // With no cabinet type set, no chooser opens; the watchers run as they do after a cancel.
        state.setStatusMessage ("Choose Cab Type IR or NAM before loading a cab.");
        assets.runSceneWatchers();
    }
}
} // namespace rigforge
