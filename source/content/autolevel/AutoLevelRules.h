#pragma once

// The auto-level decision: the gain that brings a level to the common target, which levels can be
// trusted, and how the measured level and the file's stated loudness are blended into one gain.

#include <optional>

#include "content/autolevel/ModelAutoLevel.h"

namespace rigforge::autolevel
{
/** Every model is brought to this level (dB). */
inline constexpr float kTargetLevelDb = -15.1f;
inline constexpr float kMinimumGainDb = -18.0f;
inline constexpr float kMaximumGainDb = 12.0f;

/** A level (dB) and the gain (dB) chosen for it. */
struct LevelPair
{
    float levelDb = 0.0f;
    float gainDb = 0.0f;
};

/** The gain that brings `levelDb` to the target, within the gain limits. */
float gainForLevel (float levelDb) noexcept;

/** The pair of a level and its gain. */
LevelPair pairForLevel (float levelDb) noexcept;

/** A level or loudness is trusted only when it is finite and between -80 and +6 dB. */
bool isUsableLevel (double levelDb) noexcept;

/** The synthetic cabinet's measurement only tempers the model-alone pair (70 % / 30 %); it
    stands alone when the model alone gave nothing. */
LevelPair blendSyntheticCabPair (const std::optional<LevelPair>& modelAlone, LevelPair withCab) noexcept;

/** The final gain from the measured pair, the metadata loudness and the high-gain test. */
AutoLevelResult decideAutoLevel (const std::optional<LevelPair>& measured, const std::optional<float>& metadataLoudnessDb,
                                 bool highGain) noexcept;
} // namespace rigforge::autolevel
