// The tuner's note hysteresis, smoothing and clearing, fed with detections whose outcome is
// worked out by hand.

#include <gtest/gtest.h>

#include "TunerTestSupport.h"
#include "analysis/TunerNoteTracker.h"

namespace rigforge::test
{
namespace
{
// At -90 dB a block counts as silent and adds to the run that clears the note; at -60 dB it does
// not, and a later test shows it restarts that run.
constexpr float kSilentBlockDb = -90.0f;
constexpr float kQuietBlockDb = -60.0f;

/** A tracker that holds A2 (45) in tune with confidence near 1. */
TunerNoteTracker holdingA2()
{
    // Sixty detections at correlation 1 leave the smoothed confidence at 1 − 0.65^60, which is all
    // but exactly 1, and the cents at 0.
    TunerNoteTracker tracker;
    for (int i = 0; i < 60; ++i)
        tracker.onDetection (noteFrequency (45), 1.0);
    return tracker;
}

TEST (TunerNoteTracker, FirstDetectionIsSmoothedFromZero)
{
    TunerNoteTracker tracker;
    // The reading starts from 0 cents and 0 confidence, so one detection 10 cents sharp gives
    // 0.7·0 + 0.3·10 = 3 cents and 0.65·0 + 0.35·0.9 = 0.315 confidence.
    tracker.onDetection (noteFrequency (45, 10.0), 0.9);
    EXPECT_TRUE (tracker.reading().noteValid);
    EXPECT_EQ (tracker.reading().note, 45);
    EXPECT_NEAR (tracker.reading().cents, 0.3 * 10.0, 1e-4);
    EXPECT_NEAR (tracker.reading().confidence, 0.35 * 0.9, 1e-6);

    tracker.onDetection (noteFrequency (45, 10.0), 0.9);
    // The second identical detection blends on from there: 2.1 + 3 = 5.1 cents, and 0.20475 +
    // 0.315 = 0.51975 confidence.
    EXPECT_NEAR (tracker.reading().cents, 0.7 * 3.0 + 0.3 * 10.0, 1e-4);
    EXPECT_NEAR (tracker.reading().confidence, 0.65 * 0.315 + 0.35 * 0.9, 1e-6);
}

// One detection fed to a tracker holding A2. The nearest note and its offset set the input
// frequency, and the raw cents are measured from whichever note the tracker holds afterwards.
struct HysteresisCase
{
    const char* name;
    int nearestNote;
    double cents; // from the nearest note
    double correlation;
    int expectedNote;
    double expectedRawCents; // the deviation that enters the smoothing
};

class TunerHysteresisTest : public testing::TestWithParam<HysteresisCase>
{
};

TEST_P (TunerHysteresisTest, DecidesWhetherTheNoteMoves)
{
    const auto& c = GetParam();
    auto tracker = holdingA2();
    const float before = tracker.reading().cents; // about 0
    tracker.onDetection (noteFrequency (c.nearestNote, c.cents), c.correlation);
    EXPECT_EQ (tracker.reading().note, c.expectedNote);
    EXPECT_NEAR (tracker.reading().cents, std::clamp (0.7 * before + 0.3 * c.expectedRawCents, -99.0, 99.0), 1e-3);
}

// Far off means 40 cents from the nearest note. There, 0.9199 keeps A2 and 0.92 moves it. Near
// means 34 cents, and that moves the note even at 0.80. A detection on the held note itself only
// shifts the cents.
INSTANTIATE_TEST_SUITE_P (
    HeldA2, TunerHysteresisTest,
    testing::Values (
        // 40 cents above A#2 with an unclear correlation: A2 stays, 140 cents from it.
        HysteresisCase { "far_unclear_keeps", 46, 40.0, 0.85, 45, 140.0 },
        HysteresisCase { "far_below_unclear_keeps", 44, -40.0, 0.9199, 45, -140.0 },
        HysteresisCase { "far_clear_moves", 46, 40.0, 0.92, 46, 40.0 },
        HysteresisCase { "near_unclear_moves", 46, 34.0, 0.80, 46, 34.0 },
        HysteresisCase { "same_note_far_off_centre", 45, 45.0, 0.80, 45, 45.0 }),
    [] (const auto& testCase) { return std::string (testCase.param.name); });

TEST (TunerNoteTracker, DeviationFromTheHeldNoteIsClampedTo99)
{
    auto tracker = holdingA2();
    // At a raw 140 cents the blend passes 99 within a few steps and is held there. After 40 steps
    // the confidence is within 0.15·0.65^40 of 0.85.
    for (int i = 0; i < 40; ++i)
        tracker.onDetection (noteFrequency (46, 40.0), 0.85);
    EXPECT_EQ (tracker.reading().note, 45);
    EXPECT_EQ (tracker.reading().cents, 99.0f);
    EXPECT_NEAR (tracker.reading().confidence, 0.85f, 1e-3);
}

TEST (TunerNoteTracker, NoteClearsAtThe18thSilentAnalysisInARow)
{
    auto tracker = holdingA2();
    const float confidence = tracker.reading().confidence;
    // Before the eighteenth silent analysis, each one only multiplies the confidence by 0.65 and
    // leaves the note held.
    for (int analysis = 1; analysis <= 17; ++analysis)
    {
        tracker.onNoDetection (kSilentBlockDb);
        ASSERT_TRUE (tracker.reading().noteValid) << analysis;
        EXPECT_NEAR (tracker.reading().confidence, confidence * std::pow (0.65, analysis), 1e-6);
    }
    tracker.onNoDetection (kSilentBlockDb);
    EXPECT_FALSE (tracker.reading().noteValid);
    EXPECT_EQ (tracker.reading().note, -1);
    EXPECT_EQ (tracker.reading().cents, 0.0f);

    // With no note held, any next note is taken at once; cents start again from 0.
    tracker.onDetection (noteFrequency (50, 20.0), 0.5);
    EXPECT_EQ (tracker.reading().note, 50);
    // Smoothing restarts from 0, so a detection 20 cents sharp reads 0.3·20 = 6 cents.
    EXPECT_NEAR (tracker.reading().cents, 6.0f, 1e-3);
}

TEST (TunerNoteTracker, AQuietBlockOrADetectionStartsTheCountAgain)
{
    // Either interruption must restart the run. So 17 silent blocks after it still leave the note
    // held, and only the 18th clears it.
    for (const bool interruptWithDetection : { false, true })
    {
        auto tracker = holdingA2();
        for (int i = 0; i < 17; ++i)
            tracker.onNoDetection (kSilentBlockDb);
        if (interruptWithDetection)
            tracker.onDetection (noteFrequency (45), 1.0);
        else
            tracker.onNoDetection (kQuietBlockDb); // above -72 dB: not silence
        for (int i = 0; i < 17; ++i)
            tracker.onNoDetection (kSilentBlockDb);
        EXPECT_TRUE (tracker.reading().noteValid) << interruptWithDetection;
        tracker.onNoDetection (kSilentBlockDb);
        EXPECT_FALSE (tracker.reading().noteValid) << interruptWithDetection;
    }
}

TEST (TunerNoteTracker, BlockAtExactlyMinus72dBCountsAsSilent)
{
    auto tracker = holdingA2();
    for (int i = 0; i < 18; ++i)
        tracker.onNoDetection (TunerNoteTracker::kSilentBlockDb);
    EXPECT_FALSE (tracker.reading().noteValid);
}
} // namespace
} // namespace rigforge::test
