/*
 * The processor's 54 parameter ID strings, one named constant per parameter, so code refers to a
 * parameter by a C++ name rather than a literal. Each constant is the ID of exactly one row of
 * kParameterTable. ParameterTable.cpp refuses to compile if two rows share a string. findParameter
 * compares by string content, so the strings below are what identify a parameter, not the C++
 * names.
 */
#pragma once

// The processor's parameter IDs, by the names the code uses; everything else about each parameter
// is in content/parameters/ParameterTable.h.

namespace rigforge::ParamIDs
{
// These strings are matched by content. Changing one changes the ID that findParameter looks up
// and that the table row carries.
inline constexpr const char* input = "input";
inline constexpr const char* output = "output";
inline constexpr const char* noiseGate = "noise_gate";
inline constexpr const char* modelTrim = "model_trim";
inline constexpr const char* cabTrim = "cab_trim";
// The table shows this row to the user as "Sweeten", and it is the only non-EQ knob a scene holds
// below position 10.
inline constexpr const char* bloom = "bloom";
inline constexpr const char* deep = "deep";
inline constexpr const char* bright = "bright";
inline constexpr const char* cabVoice = "cab_voice";
// This is an index into kScenePresetChoices, where 0 is "Custom". A scene never holds it.
inline constexpr const char* scenePreset = "scene_preset";
inline constexpr const char* tunerOn = "tuner_on";
inline constexpr const char* tunerMuteWhenOn = "tuner_mute_when_on";
inline constexpr const char* compOn = "comp_on";
inline constexpr const char* compSustain = "comp_sustain";
inline constexpr const char* compBlend = "comp_blend";
inline constexpr const char* compLevel = "comp_level";
inline constexpr const char* katanaOn = "katana_on";
inline constexpr const char* katanaBoost = "katana_boost";
inline constexpr const char* katanaVolume = "katana_volume";
inline constexpr const char* bbOn = "bb_on";
inline constexpr const char* bbGain = "bb_gain";
inline constexpr const char* bbTone = "bb_tone";
inline constexpr const char* bbVolume = "bb_volume";
inline constexpr const char* klonOn = "klon_on";
inline constexpr const char* klonGain = "klon_gain";
inline constexpr const char* klonTreble = "klon_treble";
inline constexpr const char* klonOutput = "klon_output";
inline constexpr const char* aquaOn = "aqua_on";
inline constexpr const char* aquaDelay = "aqua_delay";
inline constexpr const char* aquaFeedback = "aqua_feedback";
inline constexpr const char* aquaMix = "aqua_mix";
inline constexpr const char* chorusOn = "chorus_on";
inline constexpr const char* chorusRate = "chorus_rate";
inline constexpr const char* chorusDepth = "chorus_depth";
inline constexpr const char* eqOn = "eq_on";
// EqPresetWatcher reads this as a rounded index and writes it back to 0 ("Custom") when the bands
// leave the chosen preset.
inline constexpr const char* eqPreset = "eq_preset";
inline constexpr const char* eqLow = "eq_low";
// The string is "eq_lowmid", with no separator between low and mid, unlike the C++ name.
inline constexpr const char* eqLowMid = "eq_lowmid";
inline constexpr const char* eqHighMid = "eq_highmid";
inline constexpr const char* eqHigh = "eq_high";
inline constexpr const char* eqMaster = "eq_master";
inline constexpr const char* eqPosition = "eq_position";
inline constexpr const char* driveOrder = "drive_order";
inline constexpr const char* biampOn = "biamp_on";
inline constexpr const char* hpMode = "hp_mode";
// The tremolo and reverb strings carry a "vidov_" prefix that their C++ names drop, so a search
// for "trem_on" or "reverb_mix" finds nothing.
inline constexpr const char* tremOn = "vidov_trem_on";
inline constexpr const char* tremIntensity = "vidov_trem_intensity";
inline constexpr const char* tremRate = "vidov_trem_rate";
inline constexpr const char* tremMode = "vidov_trem_mode";
inline constexpr const char* reverbOn = "vidov_reverb_on";
inline constexpr const char* reverbMix = "vidov_reverb_mix";
inline constexpr const char* reverbDecay = "vidov_reverb_decay";
inline constexpr const char* reverbTone = "vidov_reverb_tone";
inline constexpr const char* reverbMode = "vidov_reverb_mode";
} // namespace rigforge::ParamIDs
