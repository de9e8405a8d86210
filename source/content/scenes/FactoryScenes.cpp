/*
 * Holds the factory scenes and EQ presets as tables and writes them into the parameters through
 * SceneParameters::set. A scene index 1..6 selects one column of the tables. apply first writes
 * the common EQ and drive-order settings and the scene's EQ preset number. It then writes that
 * preset's band gains, or a flat EQ, and finally every row of kSceneRows in table order. Because
 * every write goes through SceneParameters, the same calls are either made on the parameters or
 * only noted in a plan while recording is on.
 */
#include "content/scenes/FactoryScenes.h"

namespace rigforge
{
namespace
{
using namespace ParamIDs;

// The EQ preset (1..6) that each factory scene selects, one entry per scene column: scene 1 uses
// preset 1, and scenes 2 and 3 both use preset 2.
const std::array<int, kNumFactoryScenes> kSceneEqPresets { 1, 2, 2, 4, 6, 6 };

/** One parameter across the six scenes. */
struct SceneRow
{
    // Parameter ID this row writes.
    const char* id;
    // One natural value per factory scene, in scene order; switches hold 0 or 1 and choices hold
    // their index as a float.
    std::array<float, kNumFactoryScenes> values;
};

// Written after the EQ, in this order (the tremolo and reverb settle their knobs before their switches).
const SceneRow kSceneRows[] = {
    // clang-format off
    //                         Zarav  Slap   BBEdge Funk   Contin Lead
    { compOn,               { 1,     1,     0,     1,     1,     1 } },
    { compSustain,          { 0.25f, 0.3f,  0.32f, 0.42f, 0.6f,  0.52f } },
    { compBlend,            { 0.52f, 0.55f, 0.65f, 0.65f, 0.62f, 0.6f } },
    { compLevel,            { 0.46f, 0.45f, 0.5f,  0.43f, 0.46f, 0.49f } },
    { katanaOn,             { 1,     1,     1,     1,     1,     1 } },
    { katanaBoost,          { 0.25f, 0.28f, 0.18f, 0.18f, 0.2f,  0.31f } },
    { katanaVolume,         { 0.62f, 0.6f,  0.58f, 0.58f, 0.6f,  0.62f } },
    { bbOn,                 { 0,     0,     1,     0,     0,     1 } },
    { bbGain,               { 0.3f,  0.3f,  0.15f, 0.3f,  0.3f,  0.21f } },
    { bbTone,               { 0.5f,  0.5f,  0.38f, 0.5f,  0.5f,  0.41f } },
    { bbVolume,             { 0.5f,  0.5f,  0.58f, 0.5f,  0.5f,  0.58f } },
    { klonOn,               { 0,     0,     0,     0,     1,     1 } },
    { klonGain,             { 0.3f,  0.3f,  0.3f,  0.3f,  0.22f, 0.16f } },
    { klonTreble,           { 0.5f,  0.5f,  0.5f,  0.5f,  0.3f,  0.5f } },
    { klonOutput,           { 0.5f,  0.5f,  0.5f,  0.5f,  0.4f,  0.64f } },
    { aquaOn,               { 0,     1,     0,     1,     1,     1 } },
    { aquaDelay,            { 0.2f,  0.07f, 0.2f,  0.1f,  0.1f,  0.12f } },
    { aquaFeedback,         { 0.3f,  0.14f, 0.3f,  0.12f, 0.12f, 0.16f } },
    { aquaMix,              { 0.35f, 0.1f,  0.35f, 0.08f, 0.1f,  0.14f } },
    { chorusOn,             { 0,     1,     0,     1,     0,     0 } },
    { chorusRate,           { 0.3f,  0.12f, 0.3f,  0.3f,  0.3f,  0.3f } },
    { chorusDepth,          { 0.4f,  0.08f, 0.4f,  0.42f, 0.4f,  0.4f } },
    { tremRate,             { 0.3f,  0.3f,  0.3f,  0.18f, 0.3f,  0.3f } },
    { tremIntensity,        { 0.5f,  0.5f,  0.5f,  0.3f,  0.5f,  0.5f } },
    { tremMode,             { 2,     2,     2,     1,     2,     2 } },
    { tremOn,               { 0,     0,     0,     1,     0,     0 } },
    { reverbDecay,          { 0.24f, 0.2f,  0.28f, 0.18f, 0.35f, 0.36f } },
    { reverbMix,            { 0.14f, 0.1f,  0.12f, 0.1f,  0.22f, 0.18f } },
    { reverbTone,           { 0.5f,  0.48f, 0.47f, 0.55f, 0.45f, 0.45f } },
    { reverbMode,           { 2,     2,     2,     2,     0,     2 } },
    { reverbOn,             { 1,     1,     1,     1,     1,     1 } },
    { bloom,                { 0.12f, 0.1f,  0.08f, 0.06f, 0.26f, 0.32f } },
    { deep,                 { 0,     0,     1,     0,     1,     1 } },
    { bright,               { 1,     1,     0,     1,     0,     0 } },
    // clang-format on
};

// Low, low-mid, high-mid and high band gains in dB of EQ presets 1 to 6.
const std::array<std::array<float, 4>, kNumEqPresets> kEqPresetBands { {
    { 1.5f, -1.5f, 0.5f, -0.5f },  // Grav Clean
    { -0.5f, 1.5f, 2.0f, -1.5f },  // Dance Edge
    { -1.0f, -1.0f, 1.5f, 1.0f },  // Belief Attack
    { -1.5f, -2.0f, 0.5f, 1.5f },  // Vultures Funk Clean
    { -1.5f, 2.0f, 2.5f, -2.0f },  // Lead Push
    { 1.4f, 0.9f, 2.1f, -1.4f },   // Corvex Warm Dark
} };

// Same order as the four gains in each kEqPresetBands entry, so one `band` index pairs an ID with
// its gain.
const char* const kEqBandIds[4] = { eqLow, eqLowMid, eqHighMid, eqHigh };

// Natural value written as the EQ position by every factory scene.
constexpr float kPostIrPosition = 0.0f;
// Natural value written as the drive order by every factory scene.
constexpr float kKatanaFirstThenKlon = 1.0f; // "KAT->KLON->BB"
} // namespace

void FactoryScenes::apply (SceneParameters& parameters, int sceneIndex)
{
    // Indices outside 1..6 return before any write: "Custom" (0), user slots and unknown values.
    // Nothing is recorded into a plan either.
    if (! isFactoryScene (sceneIndex))
        return;
    // Scene N reads column N-1; for example, scene 4 reads column 3, whose EQ preset entry is 4.
    const auto column = (size_t) sceneIndex - 1;
    const int eqPreset = kSceneEqPresets[column];

    // These settings are written first, so every factory scene starts from the same EQ placement
    // and drive order whatever the previous rig was.
    parameters.set (eqOn, 1.0f);
    parameters.set (eqPosition, kPostIrPosition);
    parameters.set (driveOrder, kKatanaFirstThenKlon);
    // The preset number is written as its own parameter before its band gains. A table entry
    // outside 1..6 would take the flat-EQ branch below.
    parameters.set (ParamIDs::eqPreset, (float) eqPreset);
    if (isEqPreset (eqPreset))
        applyEqPreset (parameters, eqPreset);
    else
        flattenEq (parameters);

    // Rows are written after the EQ in table order; kSceneRows lists the tremolo and reverb knobs
    // before their on switches.
    for (const auto& row : kSceneRows)
        parameters.set (row.id, row.values[column]);
}

void FactoryScenes::applyEqPreset (SceneParameters& parameters, int presetIndex)
{
    // An out-of-range index leaves the bands and the master untouched.
    if (! isEqPreset (presetIndex))
        return;
    const auto bands = eqPresetBands (presetIndex);
    // `bands` has four entries, matching the four IDs in kEqBandIds.
    for (size_t band = 0; band < bands.size(); ++band)
        parameters.set (kEqBandIds[band], bands[band]);
    // Every preset plays with a 0 dB master, whatever the master was before.
    parameters.set (eqMaster, 0.0f);
}

void FactoryScenes::flattenEq (SceneParameters& parameters)
{
    // All four bands in kEqBandIds go to 0 dB, then the master.
    for (const auto* id : kEqBandIds)
        parameters.set (id, 0.0f);
    parameters.set (eqMaster, 0.0f);
}

std::array<float, 4> FactoryScenes::eqPresetBands (int presetIndex)
{
    // Preset N reads row N-1; for example, preset 3 gives {-1.0, -1.0, 1.5, 1.0}. Any other index
    // gives four zeros, the same gains flattenEq writes.
    return isEqPreset (presetIndex) ? kEqPresetBands[(size_t) presetIndex - 1] : std::array<float, 4> {};
}

// Non-factory indices, including user slots, give an empty string; SceneManager takes user scene
// names from the slots instead.
juce::String FactoryScenes::sceneName (int sceneIndex)
{
    // The scene selector lists the factory scenes under their names, right after "Custom".
    return isFactoryScene (sceneIndex) ? kScenePresetChoices[sceneIndex] : "";
}
} // namespace rigforge
