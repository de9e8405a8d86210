// The auto-level decision: gain limits, which levels are trusted, and the blending rules, checked
// against gains worked out by hand.

#include <cmath>
#include <limits>

#include <gtest/gtest.h>

#include "content/autolevel/AutoLevelRules.h"

namespace
{
using namespace rigforge;
using namespace rigforge::autolevel;

// Results are floats worked out by hand, so they are compared with this margin rather than
// exactly.
constexpr float kTolerance = 1.0e-4f;

/** The level whose gain is `gainDb` (inside the limits): L = -15.1 - G. */
float levelForGain (float gainDb)
{
    // The inverse of gainForLevel inside the limits. The target is -15.1 dB, so a gain of 4.9
    // corresponds to a level of -20.
    return -15.1f - gainDb;
}

TEST (AutoLevelRules, GainBringsALevelToTheTargetWithinTheLimits)
{
    const struct
    {
        float level, gain;
    } cases[] = {
        { -15.1f, 0.0f }, { -20.0f, 4.9f }, { -10.0f, -5.1f }, { -27.1f, 12.0f }, { -60.0f, 12.0f }, { 2.9f, -18.0f }, { 6.0f, -18.0f },
    };
    for (const auto& c : cases)
        EXPECT_NEAR (gainForLevel (c.level), c.gain, kTolerance) << c.level;
}

TEST (AutoLevelRules, OnlyFiniteLevelsFromMinus80ToPlus6AreUsable)
{
    const struct
    {
        double level;
        bool usable;
    } cases[] = {
        { -80.0, true },  { 6.0, true },   { -15.0, true }, { 7.0, false }, { -81.0, false }, { 6.001, false },
        { std::numeric_limits<double>::quiet_NaN(), false }, { std::numeric_limits<double>::infinity(), false },
        { -std::numeric_limits<double>::infinity(), false },
    };
    for (const auto& c : cases)
        EXPECT_EQ (isUsableLevel (c.level), c.usable) << c.level;
}

struct DecisionCase
{
    const char* name;
    // Cases are written as gains; the levels are derived from them through levelForGain.
    std::optional<float> measuredGain; // m; the measured level is -15.1 - m
    std::optional<float> metadataGain; // g; the loudness is -15.1 - g
    bool highGain;
    float expectedFinal;
};

TEST (AutoLevelRules, DecisionTable)
{
    // Worked rules: a measured gain above +4 is stretched by half the excess, so 4.9 becomes 4.9 +
    // 0.5·0.9 = 5.35. Two sources blend as 0.55·m + 0.45·g, so m = 1, g = -1 gives 0.1, and m =
    // -2, g = 3 gives -1.1 + 1.35 = 0.25. A blend of -1.4 from a metadata boost is raised to 0.
    // The blend 8.9 stretches to 8.9 + 0.5·4.9 = 11.35.
    const DecisionCase cases[] = {
        { "metadata -20 dB alone, no expansion", std::nullopt, 4.9f, false, 4.9f },
        { "measured -20 dB alone: 4.9 + 0.5 x 0.9", 4.9f, std::nullopt, false, 5.35f },
        { "high gain, metadata +6, measured +2: min(2, -4)", 2.0f, 6.0f, true, -4.0f },
        { "high gain, metadata +6, measured -10: min(-10, -4)", -10.0f, 6.0f, true, -10.0f },
        { "metadata +3, measured -2, not high gain: 0.25 kept", -2.0f, 3.0f, false, 0.25f },
        { "metadata +3, measured -5, not high gain: -1.4 raised to 0", -5.0f, 3.0f, false, 0.0f },
        { "metadata +3, measured -2, high gain: measured wins", -2.0f, 3.0f, true, -2.0f },
        { "metadata -3, measured +1: measured wins", 1.0f, -3.0f, false, 1.0f },
        { "metadata -3, measured +1, high gain: measured wins", 1.0f, -3.0f, true, 1.0f },
        { "metadata -1, measured +1: plain blend", 1.0f, -1.0f, false, 0.1f },
        { "both boosts blended then expanded: 8.9 -> 11.35", 8.0f, 10.0f, false, 11.35f },
        { "expansion stops at +12", 12.0f, std::nullopt, false, 12.0f },
        { "cuts are not expanded", -18.0f, std::nullopt, false, -18.0f },
        { "high gain, metadata +6 alone: held at -4", std::nullopt, 6.0f, true, -4.0f },
        { "high gain, metadata +3 alone: kept", std::nullopt, 3.0f, true, 3.0f },
        { "metadata +12 alone is not expanded", std::nullopt, 12.0f, false, 12.0f },
        { "neither source", std::nullopt, std::nullopt, false, 0.0f },
    };

    for (const auto& c : cases)
    {
        SCOPED_TRACE (c.name);
        std::optional<LevelPair> measured;
        if (c.measuredGain)
            measured = pairForLevel (levelForGain (*c.measuredGain));
        std::optional<float> loudness;
        if (c.metadataGain)
            loudness = levelForGain (*c.metadataGain);

        // False for every row, so highGain alone selects the high-gain rules.
        const auto result = decideAutoLevel (measured, loudness, c.highGain);
        EXPECT_NEAR (result.finalGainDb, c.expectedFinal, kTolerance);
        EXPECT_EQ (result.measured, c.measuredGain.has_value());
        EXPECT_EQ (result.metadata, c.metadataGain.has_value());
        // When a source is absent, its reported level must be 0.
        EXPECT_NEAR (result.measuredLevelDb, c.measuredGain ? levelForGain (*c.measuredGain) : 0.0f, kTolerance);
        EXPECT_NEAR (result.metadataLoudnessDb, c.metadataGain ? levelForGain (*c.metadataGain) : 0.0f, kTolerance);
    }
}

TEST (AutoLevelRules, TheSyntheticCabinetTempersTheModelAloneSeventyThirty)
{
    const LevelPair alone { -20.0f, 4.9f };
    const LevelPair withCab { -10.0f, -5.1f };

    // Level and gain are each blended 70 % model alone and 30 % with cabinet, so the pair stays
    // consistent.
    const auto blended = blendSyntheticCabPair (alone, withCab);
    EXPECT_NEAR (blended.levelDb, 0.7f * -20.0f + 0.3f * -10.0f, kTolerance);
    EXPECT_NEAR (blended.gainDb, 0.7f * 4.9f + 0.3f * -5.1f, kTolerance);

    // Without a model-alone pair, the cabinet pair is returned unchanged.
    const auto aloneMissing = blendSyntheticCabPair (std::nullopt, withCab);
    EXPECT_FLOAT_EQ (aloneMissing.levelDb, -10.0f);
    EXPECT_FLOAT_EQ (aloneMissing.gainDb, -5.1f);
}
} // namespace
