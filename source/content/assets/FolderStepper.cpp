/*
 * Steps the model or cabinet to a neighbouring file by handing candidates one at a time to the
 * file choosers' load path and polling the loader with a timer. startStep computes the candidates
 * from positionFor, and tryNextCandidate loads the next one. timerCallback waits until the kind
 * stops loading, then either tries another file after a refusal or ends the step. The running
 * timer marks a step in progress, so presses arriving meanwhile are counted in pendingSteps and
 * started one by one after each successful load.
 */
#include "content/assets/FolderStepper.h"

#include <algorithm>

#include "content/assets/DefaultModel.h"
#include "content/assets/RequestFile.h"

namespace rigforge
{
namespace
{
const char* pluralNoun (AssetKind kind) noexcept
{
    switch (kind)
    {
        case AssetKind::impulseResponse: return "impulse responses";
        case AssetKind::cabinetModel: return "cabinet models";
        case AssetKind::model: break;
    }
    return "models";
}
} // namespace

FolderStepper::FolderStepper (AssetLoader& loader, AssetFileChoosers& choosers) : assets (loader), fileChoosers (choosers) {}

stepping::Position FolderStepper::positionFor (AssetKind kind) const
{
    // The paths are copied under the state lock; the file-system checks below run after it is
    // released.
    auto& state = assets.rigState();
    juce::String loadedPath, lastBrowseFolder;
    {
        const StateLock::ScopedLockType lock (state.stateLock);
        if (kind == AssetKind::model)
        {
            loadedPath = state.assets.modelPath;
            lastBrowseFolder = state.settings.lastModelBrowseDir;
        }
        else if (kind == AssetKind::impulseResponse)
        {
            // The IR kind keeps no browse folder, so lastBrowseFolder stays empty and
            // startingPoint skips that search.
            loadedPath = state.assets.irPath;
        }
        else
        {
            loadedPath = state.assets.cabNamPath;
            lastBrowseFolder = state.settings.lastCabNamBrowseDir;
        }
    }
    const auto& library = assets.libraryFolders();
    juce::File fallback;
    if (kind == AssetKind::model)
    {
        // The default model's folder holds nothing else to step to: start in the chooser's folder.
        if (fileAtPath (loadedPath) == getDefaultModelFile())
            loadedPath.clear();
        fallback = AssetFileChoosers::modelStartFolder (lastBrowseFolder, getDefaultModelFile(), library.folder (LibraryKind::models));
    }
    else if (kind == AssetKind::impulseResponse)
    {
        // The built-in cabinet's marker names no file, so it counts as nothing loaded and stepping
        // starts before the first file of the fallback folder.
        if (loadedPath == kSyntheticCabMarker)
            loadedPath.clear();
        fallback = AssetFileChoosers::irStartFolder (loadedPath, library.folder (LibraryKind::impulseResponses));
    }
    else
    {
        fallback = AssetFileChoosers::cabNamStartFolder (loadedPath, lastBrowseFolder, library.folder (LibraryKind::cabinetModels));
    }
    return stepping::startingPoint (loadedPath, fileChoosers.lastChosenFile (kind), lastBrowseFolder, fallback);
}

void FolderStepper::step (AssetKind kind, int direction)
{
    // Any negative direction steps back one file and anything else steps forward one.
    const auto sign = direction < 0 ? -1 : 1;
    if (isStepping())
    {
        // A press while a step loads: carried out once it has, when it is for the same kind.
        if (kind == stepKind)
            pendingSteps += sign;
        // A press for another kind while a step runs is dropped.
        return;
    }
    startStep (kind, sign);
}

void FolderStepper::stepCabinet (int direction)
{
    auto& state = assets.rigState();
    int mode = cabModeNone;
    {
        const StateLock::ScopedLockType lock (state.stateLock);
        mode = state.assets.cabMode;
    }
    if (mode == cabModeIr)
        step (AssetKind::impulseResponse, direction);
    else if (mode == cabModeNam)
        step (AssetKind::cabinetModel, direction);
    else
        state.setStatusMessage ("Choose Cab Type IR or NAM before loading a cab.");
}

void FolderStepper::startStep (AssetKind kind, int direction)
{
    stepKind = kind;
    stepDirection = direction;
    // The refusal count restarts for each step, so every step gets the full allowance.
    refusedInARow = 0;
    const auto from = positionFor (kind);
    remaining = stepping::candidates (from, direction, stepping::extensionsFor (kind));
    // Reversed so that pop_back takes the candidates in stepping order.
    std::reverse (remaining.begin(), remaining.end()); // tried from the back
    if (remaining.empty())
    {
        assets.rigState().setStatusMessage (juce::String ("No other ") + pluralNoun (kind) + " in "
                                            + from.folder.getFullPathName());
        // With nothing to step to, queued presses are dropped as well.
        pendingSteps = 0;
        return;
    }
    // The timer starts before the first load, so isStepping is already true while it runs.
    startTimer (kPollIntervalMs);
    tryNextCandidate();
}

void FolderStepper::tryNextCandidate()
{
    const auto file = remaining.back();
    remaining.pop_back();
    // Loaded as a chosen file would be; timerCallback reads its outcome once the kind is no longer
    // loading.
    fileChoosers.loadChosenFile (stepKind, file);
}

void FolderStepper::timerCallback()
{
    if (assets.isLoading (stepKind))
        return;
    const auto outcome = assets.lastOutcome (stepKind);
    // Only a failure moves on to another file. The pre-increment makes the 25th refusal in a row
    // end the step, so at most 25 files are tried. Any other outcome ends the step at once.
    if (outcome == LoadOutcome::failed && ! remaining.empty() && ++refusedInARow < kMostRefusedInARow)
    {
        tryNextCandidate();
        return;
    }
    finishStep();
    // Queued presses go on only after a successful load. With pendingSteps 3, one step starts now
    // and 2 stay queued; a press in the opposite direction cancels one queued press.
    if (outcome == LoadOutcome::loaded && pendingSteps != 0)
    {
        const auto direction = pendingSteps < 0 ? -1 : 1;
        pendingSteps -= direction;
        startStep (stepKind, direction);
    }
    else
    {
        pendingSteps = 0;
    }
}

void FolderStepper::finishStep()
{
    // Stopping the timer is what makes isStepping false.
    stopTimer();
    remaining.clear();
}
} // namespace rigforge
