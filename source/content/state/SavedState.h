#pragma once

// The plain values the saved state carries besides the parameter tree: files in use, settings,
// user scene slots and scene trims. The state codec reads and writes them; the processor gathers
// and applies them.

#include <array>
#include <vector>

#include <juce_core/juce_core.h>

#include "content/midi/MidiBindings.h"
#include "content/scenes/SceneCounts.h"
#include "effects/PostAmpExpander.h"

namespace rigforge
{
struct SavedAssets
{
    juce::String modelPath, irPath, cabNamPath;
    juce::MemoryBlock modelBookmark, irBookmark, cabNamBookmark;
    int cabMode = 0;
    bool cabChoiceExplicit = false;
};

struct SavedSettings
{
    bool showQuickStartOnLaunch = true;
    bool debugLoggingEnabled = false;
    bool modelAutoLevelEnabled = true;
    bool postNamExpanderEnabled = true;
    bool loadDefaultModelOnLaunch = false;
    float realIrTrimDb = 0.0f;
    float noiseGateThresholdDb = PostAmpExpander::kDefaultThresholdDb;
    int midiChannel = 0; // 0 Omni, else 1..16
    juce::String lastModelBrowseDir, lastCabNamBrowseDir, tone3000ApiToken;
    juce::String libraryWindowSort, libraryWindowFilter;
};

struct SavedSceneSlot
{
    juce::String name;
    bool hasData = false;
    float trimDb = 0.0f;
    std::vector<float> values; // scene table order
};

struct SavedScenes
{
    std::array<SavedSceneSlot, kNumUserSceneSlots> slots;
    std::array<float, kNumFactoryScenes> factoryTrimsDb {};
};
} // namespace rigforge
