#pragma once

// Every parameter of the processor in one table, in host order: ID, name, kind, range, default,
// choices, the field that holds its value for a block, and whether and where a scene holds it.
// The parameter layout, the per-block reader, the scene table and the render tool's --set are all
// built from this table; ParameterTable.cpp checks it at compile time.

#include <array>
#include <cmath>
#include <span>

#include "content/parameters/ParameterIds.h"
#include "content/scenes/SceneCounts.h"

namespace rigforge
{
/** Every parameter value one block of the signal chain works with, read once at the start of the
    block (natural units; switches are 0 or 1, choices are indices). Each field starts at its
    parameter's default. */
struct ChainParameters
{
    float input, output, noiseGate, modelTrim, cabTrim;
    float bloom, deep, bright, cabVoice, scenePreset;
    float tunerOn, tunerMuteWhenOn;
    float compOn, compSustain, compBlend, compLevel;
    float katanaOn, katanaBoost, katanaVolume;
    float bbOn, bbGain, bbTone, bbVolume;
    float klonOn, klonGain, klonTreble, klonOutput;
    float aquaOn, aquaDelay, aquaFeedback, aquaMix;
    float chorusOn, chorusRate, chorusDepth;
    float eqOn, eqPreset, eqLow, eqLowMid, eqHighMid, eqHigh, eqMaster;
    float eqPosition, driveOrder, biampOn, hpMode;
    float tremOn, tremIntensity, tremRate, tremMode;
    float reverbOn, reverbMix, reverbDecay, reverbTone, reverbMode;

    constexpr ChainParameters() noexcept;

    /** A switch counts as on above 0.5. */
    static bool isOn (float switchValue) noexcept { return switchValue > 0.5f; }
    /** A choice parameter's index. */
    static int choiceIndex (float value) noexcept { return (int) std::lround (value); }
};

/** The trims' ranges, which the stages and the auto-level also clamp to. */
inline constexpr float kModelTrimMinDb = -12.0f;
inline constexpr float kModelTrimMaxDb = 12.0f;
inline constexpr float kCabTrimMinDb = -18.0f;
inline constexpr float kCabTrimMaxDb = 12.0f;

inline constexpr const char* kCabVoiceChoices[] = { "Flat", "1x12", "2x12", "4x12" };
inline constexpr const char* kScenePresetChoices[] = {
    "Custom",       "Duzerarazi Zarav", "Secret Slap Clean", "BB Edge Rhythm", "Funk Swirl",
    "Continuum",    "Lead Push",        "User Scene 1",      "User Scene 2",   "User Scene 3",
    "User Scene 4", "User Scene 5",     "User Scene 6",      "User Scene 7",   "User Scene 8",
};
inline constexpr const char* kEqPresetChoices[] = { "Custom",              "Grav Clean", "Dance Edge",      "Belief Attack",
                                                    "Vultures Funk Clean", "Lead Push",  "Corvex Warm Dark" };
inline constexpr const char* kEqPositionChoices[] = { "Post-IR", "Pre-NAM" };
inline constexpr const char* kDriveOrderChoices[] = { "KAT->BB->KLON", "KAT->KLON->BB" };
inline constexpr const char* kTremoloModeChoices[] = { "Photocell", "Harmonic", "Tube" };
inline constexpr const char* kReverbModeChoices[] = { "Plate", "Hall", "Spring" };

enum class ParameterKind
{
    floating,
    toggle,
    choice,
};

/** What values a parameter takes. A toggle spans 0..1 and a choice 0..count-1, both in steps of 1;
    a choice's default is an index. */
struct ParameterValueDomain
{
    ParameterKind kind;
    float minimum, maximum, step, defaultValue;
    std::span<const char* const> choices;
};

/** Whether a scene holds a parameter, its index in the scene table (the order scenes, user slots
    and the saved state store values in), and whether it is a footswitch that a scene restores by
    itself when something other than the player flips it (`comp_on` and `chorus_on` are not: a
    scene treats them like knobs). */
struct SceneRole
{
    int position = -1;
    bool isSwitch = false;

    constexpr bool inScenes() const noexcept { return position >= 0; }
};

/** One row of the table. */
struct ParameterDescriptor
{
    const char* id;
    const char* name;
    ParameterValueDomain value;
    float ChainParameters::*field;
    SceneRole scene;
};

namespace detail
{
constexpr ParameterValueDomain floating (float minimum, float maximum, float step, float defaultValue)
{
    return { ParameterKind::floating, minimum, maximum, step, defaultValue, {} };
}

constexpr ParameterValueDomain toggle (bool defaultOn)
{
    return { ParameterKind::toggle, 0.0f, 1.0f, 1.0f, defaultOn ? 1.0f : 0.0f, {} };
}

constexpr ParameterValueDomain choice (std::span<const char* const> choices, int defaultIndex)
{
    return { ParameterKind::choice, 0.0f, (float) choices.size() - 1.0f, 1.0f, (float) defaultIndex, choices };
}

inline constexpr SceneRole notInScenes {};
constexpr SceneRole scenePosition (int position) { return { position, false }; }
constexpr SceneRole sceneSwitch (int position) { return { position, true }; }

constexpr auto makeParameterTable()
{
    using namespace ParamIDs;
    using P = ChainParameters;
    using D = ParameterDescriptor;
    // clang-format off
    return std::array {
        D { input,           "Input",                   floating (-24.0f, 24.0f, 0.01f, 0.0f),                    &P::input,           notInScenes },
        D { output,          "Output",                  floating (-24.0f, 24.0f, 0.01f, 0.0f),                    &P::output,          notInScenes },
        D { noiseGate,       "Noise Gate",              floating (0.0f, 1.0f, 0.01f, 0.0f),                       &P::noiseGate,       notInScenes },
        D { modelTrim,       "Model Trim",              floating (kModelTrimMinDb, kModelTrimMaxDb, 0.1f, 0.0f),  &P::modelTrim,       notInScenes },
        D { cabTrim,         "Cab Trim",                floating (kCabTrimMinDb, kCabTrimMaxDb, 0.1f, 0.0f),      &P::cabTrim,         notInScenes },
        D { bloom,           "Sweeten",                 floating (0.0f, 1.0f, 0.01f, 0.0f),                       &P::bloom,           scenePosition (7) },
        D { deep,            "Deep",                    toggle (false),                                           &P::deep,            notInScenes },
        D { bright,          "Bright",                  toggle (false),                                           &P::bright,          notInScenes },
        D { cabVoice,        "Cab Voice",               choice (kCabVoiceChoices, 0),                             &P::cabVoice,        notInScenes },
        D { scenePreset,     "Scene Preset",            choice (kScenePresetChoices, 0),                          &P::scenePreset,     notInScenes },
        D { tunerOn,         "Tuner On",                toggle (false),                                           &P::tunerOn,         notInScenes },
        D { tunerMuteWhenOn, "Tuner Mute When On",      toggle (true),                                            &P::tunerMuteWhenOn, notInScenes },
        D { compOn,          "Compressor On",           toggle (false),                                           &P::compOn,          scenePosition (10) },
        D { compSustain,     "Compressor Sustain",      floating (0.0f, 1.0f, 0.01f, 0.32f),                      &P::compSustain,     scenePosition (11) },
        D { compBlend,       "Compressor Blend",        floating (0.0f, 1.0f, 0.01f, 0.65f),                      &P::compBlend,       scenePosition (12) },
        D { compLevel,       "Compressor Level",        floating (0.0f, 1.0f, 0.01f, 0.5f),                       &P::compLevel,       scenePosition (13) },
        D { katanaOn,        "Katana On",               toggle (false),                                           &P::katanaOn,        sceneSwitch (14) },
        D { katanaBoost,     "Katana Boost",            floating (0.0f, 1.0f, 0.01f, 0.3f),                       &P::katanaBoost,     scenePosition (15) },
        D { katanaVolume,    "Katana Volume",           floating (0.0f, 1.0f, 0.01f, 0.7f),                       &P::katanaVolume,    scenePosition (16) },
        D { bbOn,            "BluesBreaker On",         toggle (false),                                           &P::bbOn,            sceneSwitch (17) },
        D { bbGain,          "BluesBreaker Gain",       floating (0.0f, 1.0f, 0.01f, 0.3f),                       &P::bbGain,          scenePosition (18) },
        D { bbTone,          "BluesBreaker Tone",       floating (0.0f, 1.0f, 0.01f, 0.5f),                       &P::bbTone,          scenePosition (19) },
        D { bbVolume,        "BluesBreaker Volume",     floating (0.0f, 1.0f, 0.01f, 0.5f),                       &P::bbVolume,        scenePosition (20) },
        D { klonOn,          "Klon On",                 toggle (false),                                           &P::klonOn,          sceneSwitch (21) },
        D { klonGain,        "Klon Gain",               floating (0.0f, 1.0f, 0.01f, 0.3f),                       &P::klonGain,        scenePosition (22) },
        D { klonTreble,      "Klon Treble",             floating (0.0f, 1.0f, 0.01f, 0.5f),                       &P::klonTreble,      scenePosition (23) },
        D { klonOutput,      "Klon Output",             floating (0.0f, 1.0f, 0.01f, 0.5f),                       &P::klonOutput,      scenePosition (24) },
        D { aquaOn,          "AquaPuss On",             toggle (false),                                           &P::aquaOn,          sceneSwitch (25) },
        D { aquaDelay,       "AquaPuss Delay",          floating (0.0f, 1.0f, 0.01f, 0.2f),                       &P::aquaDelay,       scenePosition (26) },
        D { aquaFeedback,    "AquaPuss Feedback",       floating (0.0f, 0.8f, 0.01f, 0.3f),                       &P::aquaFeedback,    scenePosition (27) },
        D { aquaMix,         "AquaPuss Mix",            floating (0.0f, 1.0f, 0.01f, 0.35f),                      &P::aquaMix,         scenePosition (28) },
        D { chorusOn,        "Chorus On",               toggle (false),                                           &P::chorusOn,        scenePosition (29) },
        D { chorusRate,      "Chorus Rate",             floating (0.0f, 1.0f, 0.01f, 0.3f),                       &P::chorusRate,      scenePosition (30) },
        D { chorusDepth,     "Chorus Depth",            floating (0.0f, 1.0f, 0.01f, 0.4f),                       &P::chorusDepth,     scenePosition (31) },
        D { eqOn,            "EQ On",                   toggle (true),                                            &P::eqOn,            sceneSwitch (0) },
        D { eqPreset,        "EQ Preset",               choice (kEqPresetChoices, 0),                             &P::eqPreset,        scenePosition (1) },
        D { eqLow,           "EQ Low",                  floating (-20.0f, 20.0f, 0.01f, 0.0f),                    &P::eqLow,           scenePosition (2) },
        D { eqLowMid,        "EQ LowMid",               floating (-20.0f, 20.0f, 0.01f, 0.0f),                    &P::eqLowMid,        scenePosition (3) },
        D { eqHighMid,       "EQ HighMid",              floating (-20.0f, 20.0f, 0.01f, 0.0f),                    &P::eqHighMid,       scenePosition (4) },
        D { eqHigh,          "EQ High",                 floating (-20.0f, 20.0f, 0.01f, 0.0f),                    &P::eqHigh,          scenePosition (5) },
        D { eqMaster,        "EQ Master",               floating (-10.0f, 10.0f, 0.01f, 0.0f),                    &P::eqMaster,        scenePosition (6) },
        D { eqPosition,      "EQ Position",             choice (kEqPositionChoices, 0),                           &P::eqPosition,      scenePosition (8) },
        D { driveOrder,      "Drive Order",             choice (kDriveOrderChoices, 1),                           &P::driveOrder,      scenePosition (9) },
        D { biampOn,         "Stereo (Bi-Amp)",         toggle (false),                                           &P::biampOn,         notInScenes },
        D { hpMode,          "Headphone Mode",          toggle (false),                                           &P::hpMode,          notInScenes },
        D { tremOn,          "Vidov Tremolo On",        toggle (true),                                            &P::tremOn,          sceneSwitch (32) },
        D { tremIntensity,   "Vidov Tremolo Intensity", floating (0.0f, 1.0f, 0.01f, 0.5f),                       &P::tremIntensity,   scenePosition (34) },
        D { tremRate,        "Vidov Tremolo Rate",      floating (0.0f, 1.0f, 0.01f, 0.3f),                       &P::tremRate,        scenePosition (33) },
        D { tremMode,        "Vidov Tremolo Mode",      choice (kTremoloModeChoices, 2),                          &P::tremMode,        scenePosition (35) },
        D { reverbOn,        "Vidov Reverb On",         toggle (true),                                            &P::reverbOn,        sceneSwitch (36) },
        D { reverbMix,       "Vidov Reverb Mix",        floating (0.0f, 1.0f, 0.01f, 0.3f),                       &P::reverbMix,       scenePosition (38) },
        D { reverbDecay,     "Vidov Reverb Decay",      floating (0.0f, 1.0f, 0.01f, 0.4f),                       &P::reverbDecay,     scenePosition (37) },
        D { reverbTone,      "Vidov Reverb Tone",       floating (0.0f, 1.0f, 0.01f, 0.5f),                       &P::reverbTone,      scenePosition (39) },
        D { reverbMode,      "Vidov Reverb Mode",       choice (kReverbModeChoices, 0),                           &P::reverbMode,      scenePosition (40) },
    };
    // clang-format on
}

constexpr int countSceneRows (std::span<const ParameterDescriptor> table)
{
    int count = 0;
    for (const auto& parameter : table)
        count += parameter.scene.inScenes() ? 1 : 0;
    return count;
}
} // namespace detail

/** The 54 parameters in host order (the order of automation and of the saved state's PARAM children). */
inline constexpr auto kParameterTable = detail::makeParameterTable();
inline constexpr int kNumParameters = (int) kParameterTable.size();
inline constexpr int kNumSceneParameters = detail::countSceneRows (kParameterTable);

namespace detail
{
constexpr auto makeSceneTable()
{
    std::array<const ParameterDescriptor*, kNumSceneParameters> scene {};
    for (const auto& parameter : kParameterTable)
        if (parameter.scene.inScenes())
            scene.at ((size_t) parameter.scene.position) = &parameter;
    return scene;
}

// Read from the table itself rather than through the scene table's pointers: GCC cannot evaluate
// a member access through a pointer in a constant expression once UndefinedBehaviorSanitizer
// checks it for null (the sanitizer build).
constexpr auto sceneIdsOf (std::span<const ParameterDescriptor> table)
{
    std::array<const char*, kNumSceneParameters> ids {};
    for (const auto& parameter : table)
        if (parameter.scene.inScenes())
            ids.at ((size_t) parameter.scene.position) = parameter.id;
    return ids;
}
} // namespace detail

/** The parameters a scene sets, in scene table order (user slots and the saved state rely on it). */
inline constexpr auto kSceneParameters = detail::makeSceneTable();
inline constexpr auto kSceneParameterIds = detail::sceneIdsOf (kParameterTable);

/** The row of a parameter ID, or nullptr. */
const ParameterDescriptor* findParameter (const char* id) noexcept;

constexpr ChainParameters::ChainParameters() noexcept
{
    for (const auto& parameter : kParameterTable)
        this->*parameter.field = parameter.value.defaultValue;
}
} // namespace rigforge
