// The level-match measurement: waiting for playing, 125 ms windows over two seconds, the mean of
// the loudest four windows, and the mid of the two sides.

#include <gtest/gtest.h>

#include "analysis/LevelMatchCapture.h"
#include "support/Signals.h"

namespace rigforge::test
{
namespace
{
using Event = LevelMatchCapture::Event;

// Positions count samples from the start of the signal passed to feed. A value of -1, or an empty
// level, means the event never came.
struct Outcome
{
    int samplesToPlaying = -1; // samples consumed when playing was heard
    int samplesToFinish = -1;
    std::optional<float> level;
};

/** Feeds the signal in blocks and notes where the events happened. */
Outcome feed (LevelMatchCapture& capture, const std::vector<float>& left, const std::vector<float>* right = nullptr,
              int blockSize = 256)
{
    Outcome outcome;
    int position = 0;
    while (position < (int) left.size() && capture.isActive())
    {
        const int n = std::min (blockSize, (int) left.size() - position);
        // add reports how many samples it took, which can be fewer than it was offered, so the
        // rest of the block is fed again until the block is used up or the capture stops.
        for (int done = 0; done < n && capture.isActive();)
        {
            const auto step = capture.add (left.data() + position + done, right != nullptr ? right->data() + position + done : nullptr, n - done);
            done += step.consumed;
            if (step.event == Event::startedPlaying)
                outcome.samplesToPlaying = position + done;
            if (step.event == Event::finished)
            {
                outcome.samplesToFinish = position + done;
                outcome.level = capture.result();
            }
        }
        // The whole block counts even if the capture finished partway through it.
        position += n;
    }
    return outcome;
}

/** Windows of constant value: each window's level is exactly 20 log10 |value|. */
std::vector<float> steps (const std::vector<float>& values, int windowLength)
{
    std::vector<float> signal;
    for (float value : values)
        signal.insert (signal.end(), (size_t) windowLength, value);
    return signal;
}

float dB (float value) { return 20.0f * std::log10 (std::abs (value)); }

TEST (LevelMatchCapture, TwoSecondsOfWindowsFromTheFirstLoudOne)
{
    for (int rate : { 44100, 48000, 96000 })
    {
        LevelMatchCapture capture;
        capture.prepare (rate);
        capture.start();
        // At 48 kHz a window is 6000 samples and at 96 kHz 12000; at 44.1 kHz, 5512.5 rounds to
        // 5513.
        const int window = (int) std::lround (0.125 * rate);
        const int silentWindows = 7;

        auto signal = std::vector<float> ((size_t) (silentWindows * window), 0.0f);
        const auto note = sine (400.0, rate, 3 * rate, 0.1f);
        signal.insert (signal.end(), note.begin(), note.end());

        const auto outcome = feed (capture, signal);
        // Playing is reported at the end of the first loud window. At 48 kHz that is 8 × 6000 =
        // 48000.
        EXPECT_EQ (outcome.samplesToPlaying, (silentWindows + 1) * window) << rate;
        // Two seconds are counted from the start of the first loud window. At 48 kHz that is 42000
        // + 96000 = 138000.
        EXPECT_EQ (outcome.samplesToFinish, silentWindows * window + 2 * rate) << rate;
        ASSERT_TRUE (outcome.level.has_value());
        // A sine with a peak of 0.1 has an RMS of 0.1/√2, about -23 dB.
        EXPECT_NEAR (*outcome.level, toDb (0.1 / std::sqrt (2.0)), 0.01) << rate;
        EXPECT_FALSE (capture.isActive());
    }
}

TEST (LevelMatchCapture, WaitsInSilenceForAsLongAsItTakes)
{
    LevelMatchCapture capture;
    capture.prepare (48000);
    capture.start();
    const auto quiet = sine (400.0, 48000.0, 48000 * 20, 0.0015f); // about -59 dB, under the -55 dB mark
    const auto outcome = feed (capture, quiet);
    EXPECT_EQ (outcome.samplesToPlaying, -1);
    EXPECT_TRUE (capture.isActive());
    EXPECT_FALSE (capture.isPlaying());

    const auto played = feed (capture, sine (400.0, 48000.0, 48000 * 3, 0.1f));
    // The count restarts with this feed, so one 125 ms window at 48 kHz is 6000 samples, and two
    // seconds is 96000.
    EXPECT_EQ (played.samplesToPlaying, 6000);
    EXPECT_EQ (played.samplesToFinish, 96000);
}

TEST (LevelMatchCapture, LevelIsTheMeanOfTheLoudestFourWindowsInDecibels)
{
    // 16 windows of 6000 samples at 48 kHz; once playing, quieter windows still count towards the
    // two seconds but the summary takes the four loudest.
    const std::vector<float> values { 0.5f, 0.01f, 0.2f, 0.3f, 0.001f, 0.05f, 0.4f, 0.02f,
                                      0.1f, 0.1f, 0.0f, 0.03f, 0.04f, 0.06f, 0.07f, 0.08f };
    LevelMatchCapture capture;
    capture.prepare (48000);
    capture.start();
    // Blocks of 500 do not divide 6000, so the windows straddle block edges.
    const auto outcome = feed (capture, steps (values, 6000), nullptr, 500);
    ASSERT_TRUE (outcome.level.has_value());
    // The first window is loud, so playing starts at once and the 16 windows make up exactly two
    // seconds.
    EXPECT_EQ (outcome.samplesToFinish, 16 * 6000);
    // The loudest four are -6.02, -7.96, -10.46 and -13.98 dB, whose mean is about -9.60 dB.
    EXPECT_NEAR (*outcome.level, (dB (0.5f) + dB (0.4f) + dB (0.3f) + dB (0.2f)) / 4.0f, 1e-4);
}

TEST (LevelMatchCapture, SummaryKeepsOnlyWindowsAboveMinus70dB)
{
    struct Case
    {
        std::vector<float> levels;
        std::optional<float> expected;
    };
    // Only windows strictly above -70 dB count, and the four loudest of them are averaged. In the
    // last case six windows pass, and the top four give (-10 - 20 - 30 - 40) / 4 = -25. With fewer
    // than four windows, every one that passes is averaged.
    const Case cases[] = {
        { { -80.0f, -75.0f, -120.0f }, std::nullopt }, // no active playing
        { { -70.0f }, std::nullopt },
        { { -69.0f, -90.0f }, -69.0f },
        { { -12.0f, -30.0f }, -21.0f },
        { { -10.0f, -20.0f, -30.0f, -40.0f, -50.0f, -65.0f, -71.0f }, -25.0f },
    };
    for (const auto& c : cases)
    {
        const auto level = LevelMatchCapture::summarise (c.levels.data(), (int) c.levels.size());
        ASSERT_EQ (level.has_value(), c.expected.has_value());
        if (level)
        {
            EXPECT_NEAR (*level, *c.expected, 1e-4);
        }
    }
}

TEST (LevelMatchCapture, MeasuresTheMidOfBothSides)
{
    LevelMatchCapture capture;
    capture.prepare (48000);

    // Opposite sides cancel: nothing is played.
    const auto left = sine (400.0, 48000.0, 48000 * 3, 0.2f);
    auto opposite = left;
    for (auto& sample : opposite)
        sample = -sample;
    capture.start();
    // The mid of two opposite sides is zero everywhere, so playing is never heard.
    EXPECT_EQ (feed (capture, left, &opposite).samplesToPlaying, -1);

    // One silent side halves the level.
    const std::vector<float> silent (left.size(), 0.0f);
    capture.start();
    const auto outcome = feed (capture, left, &silent);
    ASSERT_TRUE (outcome.level.has_value());
    // (0.2 + 0) / 2 gives a peak of 0.1, so the level matches the 0.1 sine of the first test.
    EXPECT_NEAR (*outcome.level, toDb (0.1 / std::sqrt (2.0)), 0.01);
}

TEST (LevelMatchCapture, StartingAgainForgetsTheCaptureSoFar)
{
    LevelMatchCapture capture;
    capture.prepare (48000);
    capture.start();
    // One second at 0.5 starts playing but is too short to finish.
    feed (capture, sine (400.0, 48000.0, 48000, 0.5f));
    EXPECT_TRUE (capture.isPlaying());

    capture.start();
    EXPECT_FALSE (capture.isPlaying());
    const auto outcome = feed (capture, sine (400.0, 48000.0, 48000 * 3, 0.05f));
    ASSERT_TRUE (outcome.level.has_value());
    // Only the second, quieter sine shapes the level; nothing from the first capture remains.
    EXPECT_NEAR (*outcome.level, toDb (0.05 / std::sqrt (2.0)), 0.01);

    // clear ends the capture without a result.
    capture.clear();
    EXPECT_FALSE (capture.isActive());
}
} // namespace
} // namespace rigforge::test
