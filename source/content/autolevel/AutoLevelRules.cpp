/*
 * Turns measured levels and stated loudness into one gain that brings a model to kTargetLevelDb.
 * decideAutoLevel first records which sources are present and converts the stated loudness to a
 * gain with gainForLevel. It then blends the two gains, expands the measured gain alone, or uses
 * the metadata gain alone. High-gain models whose file asks for a large boost are held at a cap.
 */
#include "content/autolevel/AutoLevelRules.h"

#include <algorithm>
#include <cmath>

namespace rigforge::autolevel
{
namespace
{
constexpr float kUsableFloorDb = -80.0f;
constexpr float kUsableCeilingDb = 6.0f;

constexpr float kModelAloneShare = 0.7f;
constexpr float kMeasuredShare = 0.55f;
constexpr float kMetadataShare = 0.45f;

/** A high-gain model whose file asks for more than this is held at kHighGainCapDb. */
constexpr float kHighGainMetadataLimitDb = 4.0f;
constexpr float kHighGainCapDb = -4.0f;
/** A file that asks to cut by more than this while the measurement asks to boost is overruled. */
constexpr float kMetadataCutLimitDb = -2.0f;

/** Measured boosts beyond the knee are stretched by half their excess (within the gain limits). */
constexpr float kExpansionKneeDb = 4.0f;
constexpr float kExpansionSlope = 0.5f;

float clampGain (float gainDb) noexcept
{
    return std::clamp (gainDb, kMinimumGainDb, kMaximumGainDb);
}

float expand (float gainDb) noexcept
{
    if (gainDb <= kExpansionKneeDb)
        return gainDb;
    // Only the part above the knee is stretched. A measured gain of 8 dB gives 8 + 0.5 × 4 = 10
    // dB, and 12 dB would give 16, which is clamped to 12.
    return clampGain (gainDb + kExpansionSlope * (gainDb - kExpansionKneeDb));
}

float blendGains (float measuredDb, float metadataDb, bool highGain) noexcept
{
    float blended = kMeasuredShare * measuredDb + kMetadataShare * metadataDb;
    // When the file asks for a boost but the measurement asks for a cut, a high-gain model takes
    // the measurement. Any other model keeps the blend but never below 0. For example, measured -3
    // and metadata +5 give -1.65 + 2.25 = 0.6 dB.
    if (metadataDb > 0.0f && measuredDb < 0.0f)
        blended = highGain ? measuredDb : std::max (0.0f, blended);
    if (metadataDb < kMetadataCutLimitDb && measuredDb > 0.0f)
        blended = measuredDb;

    // This cap returns before expansion. With measured +2 dB and metadata +6 dB on a high-gain
    // model, the result is min(2, -4) = -4 dB.
    if (highGain && metadataDb > kHighGainMetadataLimitDb)
        return std::min (measuredDb, kHighGainCapDb);
    return expand (blended);
}
} // namespace

float gainForLevel (float levelDb) noexcept
{
    // A level of -20 dB gives 4.9 dB of gain. A level of +10 dB would need -25.1 dB, which is
    // clamped to -18.
    return clampGain (kTargetLevelDb - levelDb);
}

LevelPair pairForLevel (float levelDb) noexcept
{
    return { levelDb, gainForLevel (levelDb) };
}

bool isUsableLevel (double levelDb) noexcept
{
    return std::isfinite (levelDb) && levelDb >= kUsableFloorDb && levelDb <= kUsableCeilingDb;
}

LevelPair blendSyntheticCabPair (const std::optional<LevelPair>& modelAlone, LevelPair withCab) noexcept
{
    if (! modelAlone.has_value())
        return withCab;
    // With a model-alone gain of 3 dB and a synthetic-cabinet gain of 6 dB, the result is 0.7 × 3
    // + 0.3 × 6 = 3.9 dB. The level is mixed the same way.
    const float cabShare = 1.0f - kModelAloneShare;
    return { kModelAloneShare * modelAlone->levelDb + cabShare * withCab.levelDb,
             kModelAloneShare * modelAlone->gainDb + cabShare * withCab.gainDb };
}

AutoLevelResult decideAutoLevel (const std::optional<LevelPair>& measured, const std::optional<float>& metadataLoudnessDb,
                                 bool highGain) noexcept
{
    AutoLevelResult result;
    result.measured = measured.has_value();
    result.metadata = metadataLoudnessDb.has_value();
    if (result.measured)
        result.measuredLevelDb = measured->levelDb;
    if (result.metadata)
        result.metadataLoudnessDb = *metadataLoudnessDb;

    const float metadataGain = result.metadata ? gainForLevel (*metadataLoudnessDb) : 0.0f;
    if (result.measured && result.metadata)
        result.finalGainDb = blendGains (measured->gainDb, metadataGain, highGain);
    else if (result.measured)
        result.finalGainDb = expand (measured->gainDb);
    else if (result.metadata)
        result.finalGainDb = highGain && metadataGain > kHighGainMetadataLimitDb ? kHighGainCapDb : metadataGain;
    return result;
}
} // namespace rigforge::autolevel
