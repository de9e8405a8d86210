#pragma once

// The stress test's material: small generated assets (models, impulse responses, cabinet models,
// and broken files of each kind) and the rig changes the message thread makes, picked by a
// seeded random sequence so that every run makes the same choices.

#include <map>
#include <random>
#include <string>
#include <vector>

#include "engine/RigforgeAudioProcessor.h"
#include "support/TemporaryFolder.h"

namespace rigforge::test
{
inline constexpr int kMaxBlock = 4096;
inline constexpr double kHostRates[] = { 44100.0, 48000.0, 88200.0, 96000.0 };

/** Models at several rates (so the converters change), impulse responses of several rates and
    lengths, cabinet models, and one unreadable file of each kind plus a missing one. */
struct StressFiles
{
    StressFiles();

    TemporaryFolder folder;
    std::vector<juce::String> models, responses, cabinetModels;
};

/** The message thread's side: one random rig change per call. */
class RigActions
{
public:
    RigActions (RigforgeAudioProcessor& processor, const StressFiles& files, unsigned seed);

    /** Makes one change: a load, a clear, a cabinet type, a scene, a state save or restore, the
        tuner, level matching, a parameter, or a housekeeping tick. */
    void runOne();
    /** Milliseconds to wait before the next change. */
    int pause();

    int count() const noexcept { return made; }
    /** How often each kind of change was made. */
    std::string summary() const;

    /** Ends on a rig known to play: waits for the loads, the first factory scene, an impulse
        response and a model, and the housekeeping that hands them over. */
    void settleOnKnownRig();

private:
    const juce::String& pick (const std::vector<juce::String>& paths);
    int below (int limit);
    bool coin() { return below (2) == 1; }
    void saveOrRestoreState();
    void changeMidi();
    void levelMatch();

    RigforgeAudioProcessor& processor;
    const StressFiles& files;
    std::mt19937 random;
    std::vector<juce::MemoryBlock> savedStates;
    std::map<std::string, int> madeByKind;
    int made = 0;
};
} // namespace rigforge::test
