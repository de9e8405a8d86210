#pragma once

// Element and attribute names of the saved state, and the constants of its format.

namespace rigforge::StateKeys
{
inline constexpr const char* parametersTag = "PARAMETERS";
inline constexpr const char* parameterTag = "PARAM";

inline constexpr const char* modelPath = "modelPath";
inline constexpr const char* irPath = "irPath";
inline constexpr const char* modelBookmarkData = "modelBookmarkData";
inline constexpr const char* irBookmarkData = "irBookmarkData";
inline constexpr const char* cabMode = "cabMode";
inline constexpr const char* cabChoiceExplicit = "cabChoiceExplicit";
inline constexpr const char* cabNamPath = "cabNamPath";
inline constexpr const char* cabNamBookmarkData = "cabNamBookmarkData";
inline constexpr const char* showQuickStartOnLaunch = "showQuickStartOnLaunch";
inline constexpr const char* debugLoggingEnabled = "debugLoggingEnabled";
inline constexpr const char* modelAutoLevelEnabled = "modelAutoLevelEnabled";
inline constexpr const char* postNamExpanderEnabled = "postNamExpanderEnabled";
inline constexpr const char* loadDefaultModelOnLaunch = "loadDefaultModelOnLaunch";
inline constexpr const char* realIrTrimDb = "realIrTrimDb";
inline constexpr const char* lastModelBrowseDir = "lastModelBrowseDir";
inline constexpr const char* lastCabNamBrowseDir = "lastCabNamBrowseDir";
inline constexpr const char* libraryWindowSort = "libraryWindowSort";
inline constexpr const char* libraryWindowFilter = "libraryWindowFilter";
inline constexpr const char* tone3000ApiToken = "tone3000ApiToken";
inline constexpr const char* noiseGateThresholdDb = "noiseGateThresholdDb";
inline constexpr const char* scenePresetsVersion = "scenePresetsVersion";
/** Written only when not Omni, so a rig that never met MIDI saves the bytes it always did. */
inline constexpr const char* midiChannel = "midiChannel";

inline constexpr const char* userScenes = "userScenes";
inline constexpr const char* slot = "slot";
inline constexpr const char* slotIndex = "index";
inline constexpr const char* slotName = "name";
inline constexpr const char* slotHasData = "hasData";
inline constexpr const char* slotTrimDb = "trimDb";
inline constexpr const char* sceneTrims = "sceneTrims";
inline constexpr const char* factoryTrimPrefix = "factory_";

/** The scene format this program writes; older states (10 or less) kept no factory trims. */
inline constexpr int kScenePresetsVersion = 11;
inline constexpr double kLastVersionWithoutFactoryTrims = 10.0;
} // namespace rigforge::StateKeys
