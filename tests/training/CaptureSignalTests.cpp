// The capture signal: its sections tile it in the documented order, it never passes 0 dBFS, each
// section plays what it says at the levels it says, and the validation segment is played twice
// exactly.

#include <cmath>

#include <gtest/gtest.h>

#include "training/CaptureSignal.h"

using namespace rigforge::training;

namespace
{
double peakDb (const CaptureSignal& signal, std::int64_t start, std::int64_t length)
{
    float peak = 0.0f;
    for (auto n = start; n < start + length; ++n)
        peak = std::max (peak, std::abs (signal.samples[(std::size_t) n]));
    return 20.0 * std::log10 ((double) peak);
}

/** Upward zero crossings per second over a stretch: a sine's frequency. */
double crossingRate (const CaptureSignal& signal, std::int64_t start, std::int64_t length)
{
    int crossings = 0;
    for (auto n = start + 1; n < start + length; ++n)
        crossings += signal.samples[(std::size_t) n - 1] < 0.0f && signal.samples[(std::size_t) n] >= 0.0f ? 1 : 0;
    return crossings * signal.sampleRate / (double) length;
}

/** A note's period in samples: the lag (in a range) at which a stretch best matches itself
    (normalised, since the note decays), refined between samples by a parabola through the best
    lag and its neighbours. */
double periodByAutocorrelation (const CaptureSignal& signal, std::int64_t start, std::int64_t length, int shortest, int longest)
{
    const auto at = [&] (std::int64_t n) { return (double) signal.samples[(std::size_t) n]; };
    const auto similarity = [&] (int lag) {
        double product = 0.0, first = 0.0, second = 0.0;
        for (auto n = start; n < start + length; ++n)
        {
            product += at (n) * at (n + lag);
            first += at (n) * at (n);
            second += at (n + lag) * at (n + lag);
        }
        return product / std::sqrt (first * second);
    };
    int best = shortest;
    for (int lag = shortest; lag <= longest; ++lag)
        if (similarity (lag) > similarity (best))
            best = lag;
    const double before = similarity (best - 1), here = similarity (best), after = similarity (best + 1);
    return best + 0.5 * (before - after) / (before - 2.0 * here + after);
}

class CaptureSignalAtRate : public testing::TestWithParam<double>
{
protected:
    const CaptureSignal& signal() const
    {
        static const CaptureSignal at48 = makeCaptureSignal (48000.0), at44 = makeCaptureSignal (44100.0);
        return GetParam() == 48000.0 ? at48 : at44;
    }
};

TEST_P (CaptureSignalAtRate, SectionsTileTheSignalInTheDocumentedOrder)
{
    const auto& s = signal();
    EXPECT_EQ (s.sampleRate, GetParam());
    const char* names[] = { "silence", "blips", "validation-a", "sweeps", "noise", "notes", "chords", "palm-mutes", "validation-b", "tail" };
    ASSERT_EQ (s.sections.size(), std::size (names));
    std::int64_t next = 0;
    for (std::size_t i = 0; i < s.sections.size(); ++i)
    {
        EXPECT_EQ (s.sections[i].name, names[i]);
        EXPECT_EQ (s.sections[i].start, next) << names[i];
        EXPECT_GT (s.sections[i].length, 0) << names[i];
        next = s.sections[i].end();
    }
    EXPECT_EQ ((std::int64_t) s.samples.size(), next);
    const double minutes = (double) s.samples.size() / s.sampleRate / 60.0;
    EXPECT_GT (minutes, 2.5);
    EXPECT_LT (minutes, 3.5);
    EXPECT_THROW (s.section ("warm-up"), std::out_of_range);
}

TEST_P (CaptureSignalAtRate, NeverPassesFullScaleAndKeepsItsSilencesSilent)
{
    const auto& s = signal();
    for (const auto sample : s.samples)
        ASSERT_LE (std::abs (sample), 1.0f);
    for (const auto* name : { "silence", "tail" })
    {
        const auto& section = s.section (name);
        for (auto n = section.start; n < section.end(); ++n)
            ASSERT_EQ (s.samples[(std::size_t) n], 0.0f) << name << " at " << n;
    }
    // The blips section holds only the blips.
    const auto& blips = s.section ("blips");
    ASSERT_EQ (s.blips.size(), 3u);
    double blipEnergy = 0.0, sectionEnergy = 0.0;
    for (auto n = blips.start; n < blips.end(); ++n)
        sectionEnergy += (double) s.samples[(std::size_t) n] * s.samples[(std::size_t) n];
    for (const auto& blip : s.blips)
    {
        EXPECT_GE (blip.start, blips.start);
        EXPECT_LE (blip.start + (std::int64_t) blip.samples.size(), blips.end());
        for (std::size_t n = 0; n < blip.samples.size(); ++n)
        {
            EXPECT_EQ (s.samples[(std::size_t) blip.start + n], blip.samples[n]);
            blipEnergy += (double) blip.samples[n] * blip.samples[n];
        }
    }
    EXPECT_DOUBLE_EQ (blipEnergy, sectionEnergy);
}

TEST_P (CaptureSignalAtRate, TheValidationSegmentIsPlayedTwiceExactly)
{
    const auto& s = signal();
    const auto& a = s.section ("validation-a");
    const auto& b = s.section ("validation-b");
    ASSERT_EQ (a.length, b.length);
    for (std::int64_t n = 0; n < a.length; ++n)
        ASSERT_EQ (s.samples[(std::size_t) (a.start + n)], s.samples[(std::size_t) (b.start + n)]) << n;
    EXPECT_GT (peakDb (s, a.start, a.length), -6.0);
}

TEST_P (CaptureSignalAtRate, SweepsAndNoiseCoverTheLevelsFromMinusFortyToZeroDecibels)
{
    const auto& s = signal();
    const double levels[] = { -40.0, -30.0, -20.0, -12.0, -6.0, 0.0 };
    const auto step = s.section ("sweeps").length / 6;
    for (int i = 0; i < 6; ++i)
    {
        EXPECT_NEAR (peakDb (s, s.section ("sweeps").start + i * step, step), levels[i], 0.05) << "sweep " << i;
        EXPECT_NEAR (peakDb (s, s.section ("noise").start + i * step, step), levels[i], 0.1) << "noise " << i;
    }
    // Each sweep rises exponentially from 30 Hz to 15 kHz in 2 s: the cycles it makes between two
    // times, worked out from that, against the crossings counted in the signal.
    const auto cycles = [] (double t0, double t1) {
        const double ratio = 15000.0 / 30.0;
        return 30.0 * 2.0 / std::log (ratio) * (std::pow (ratio, t1 / 2.0) - std::pow (ratio, t0 / 2.0));
    };
    const auto start = s.section ("sweeps").start + 5 * step;
    const auto at = [&] (double seconds) { return start + (std::int64_t) std::llround (seconds * s.sampleRate); };
    EXPECT_NEAR (crossingRate (s, at (0.0), at (0.2) - at (0.0)) * 0.2, cycles (0.0, 0.2), 1.0);
    EXPECT_NEAR (crossingRate (s, at (1.95), at (2.0) - at (1.95)) * 0.05, cycles (1.95, 2.0), 2.0);
}

TEST_P (CaptureSignalAtRate, NotesAreInTuneAndPlayedAtFourDynamics)
{
    const auto& s = signal();
    const auto& notes = s.section ("notes");
    const auto noteLength = notes.length / 96; // 4 dynamics x 6 strings x 4 frets
    // The first note is the open low E (82.41 Hz); the fourth on the high E string is its
    // twelfth fret, two octaves higher (659.3 Hz).
    // The period is looked for within a minor third either way, so that an octave cannot win.
    const auto measured = [&] (int index, double expectedHz) {
        const auto expectedPeriod = s.sampleRate / expectedHz;
        return s.sampleRate / periodByAutocorrelation (s, notes.start + index * noteLength + noteLength / 4, noteLength / 4,
                                                       (int) (expectedPeriod / 1.2), (int) (expectedPeriod * 1.2));
    };
    EXPECT_NEAR (measured (0, 82.41), 82.41, 82.41 * 0.01);
    EXPECT_NEAR (measured (23, 659.3), 659.3, 659.3 * 0.01);
    const double dynamics[] = { -30.0, -18.0, -9.0, -3.0 };
    for (int d = 0; d < 4; ++d)
        EXPECT_NEAR (peakDb (s, notes.start + d * 24 * noteLength, 24 * noteLength), dynamics[d], 0.01) << d;
}

INSTANTIATE_TEST_SUITE_P (Rates, CaptureSignalAtRate, testing::Values (48000.0, 44100.0));

TEST (CaptureSignal, IsTheSameEveryTimeAndOnlyAtTheTwoRates)
{
    const auto first = makeCaptureSignal (48000.0);
    const auto second = makeCaptureSignal (48000.0);
    EXPECT_EQ (first.samples, second.samples);
    EXPECT_TRUE (isCaptureRate (44100.0));
    for (const double rate : { 0.0, 22050.0, 88200.0, 96000.0, -48000.0, std::nan ("") })
    {
        EXPECT_FALSE (isCaptureRate (rate)) << rate;
        EXPECT_THROW (makeCaptureSignal (rate), std::invalid_argument) << rate;
    }
}
} // namespace
