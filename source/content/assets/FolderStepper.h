#pragma once

// The header's previous / next buttons: loads the neighbour of the playing model or cabinet in
// its folder, exactly as the file chooser would load it. A file the loader refuses is skipped
// (its status message stays on show) and the next one is tried, up to a limit; presses made
// while a step is loading are counted and carried out one after another.

#include <array>
#include <vector>

#include <juce_events/juce_events.h>

#include "content/assets/AssetFileChoosers.h"
#include "content/assets/FolderStepping.h"

namespace rigforge
{
class FolderStepper : private juce::Timer
{
public:
    /** Refused files skipped in a row before a step gives up (a folder of broken files). */
    static constexpr int kMostRefusedInARow = 25;
    static constexpr int kPollIntervalMs = 40;

    FolderStepper (AssetLoader& loader, AssetFileChoosers& choosers);
    ~FolderStepper() override { stopTimer(); }

    /** Steps the kind by `direction` (+1 next, -1 previous). */
    void step (AssetKind kind, int direction);

    /** Steps the cabinet of the current cabinet type (a response or a cabinet model); with no
        cabinet type chosen, says to choose one, as Load Cab does. */
    void stepCabinet (int direction);

    /** Where a step of the kind starts now. */
    stepping::Position positionFor (AssetKind kind) const;

    bool isStepping() const noexcept { return isTimerRunning(); }

private:
    void timerCallback() override;
    void startStep (AssetKind kind, int direction);
    void tryNextCandidate();
    void finishStep();

    AssetLoader& assets;
    AssetFileChoosers& fileChoosers;

    AssetKind stepKind = AssetKind::model;
    int stepDirection = 1, pendingSteps = 0, refusedInARow = 0;
    std::vector<juce::File> remaining;
};
} // namespace rigforge
