// The tuner on the open strings and drop D, sines and plucked strings, in tune and detuned, and
// its rules for quiet, out-of-range and fading input.

#include <algorithm>
#include <sstream>

#include <gtest/gtest.h>

#include "TunerTestSupport.h"
#include "support/Signals.h"

namespace rigforge::test
{
namespace
{
constexpr double kSettleSeconds = 0.5; // the cents smoothing has settled by then
constexpr double kPluckSeconds = 1.5;
constexpr double kCentsTolerance = 3.0;

struct StringCase
{
    const char* name;
    int midiNote;
    double sampleRate;
    bool plucked;
    double detuneCents;
};

std::string caseName (const testing::TestParamInfo<StringCase>& info)
{
    const auto& c = info.param;
    return std::string (c.name) + "_" + std::to_string ((int) c.sampleRate) + (c.plucked ? "_pluck" : "_sine")
           + (c.detuneCents < 0 ? "_flat" : c.detuneCents > 0 ? "_sharp" : "_tuned");
}

std::vector<StringCase> stringCases()
{
    const std::pair<const char*, int> strings[] = { { "D2", 38 }, { "E2", 40 }, { "A2", 45 }, { "D3", 50 },
                                                     { "G3", 55 }, { "B3", 59 }, { "E4", 64 } };
    std::vector<StringCase> cases;
    for (double rate : { 44100.0, 48000.0 })
        for (bool plucked : { false, true })
            for (const auto& [name, note] : strings)
                for (double detune : { -20.0, 0.0, 20.0 })
                    cases.push_back ({ name, note, rate, plucked, detune });
    return cases;
}

class TunerStringTest : public testing::TestWithParam<StringCase>
{
};

TEST_P (TunerStringTest, ReportsTheStringAndItsTuning)
{
    const auto& c = GetParam();
    const double frequency = noteFrequency (c.midiNote, c.detuneCents);
    const int length = (int) (kPluckSeconds * c.sampleRate);
    // Many harmonics make the between-lag period hardest to find.
    const auto signal = c.plucked ? pluckedString (frequency, c.sampleRate, length, (unsigned) c.midiNote, 20, 0.0001, 0.002f)
                                  : sine (frequency, c.sampleRate, length, 0.3f);

    const auto readings = runDetector (signal, c.sampleRate);
    ASSERT_GT (readings.size(), 20u);
    int settled = 0;
    for (const auto& [seconds, reading, found] : readings)
    {
        if (! reading.noteValid)
            continue;
        EXPECT_EQ (reading.note, c.midiNote) << "at " << seconds << " s";
        if (seconds >= kSettleSeconds)
        {
            EXPECT_NEAR (reading.cents, c.detuneCents, kCentsTolerance) << "at " << seconds << " s";
            ++settled;
        }
    }
    EXPECT_GT (settled, 20);
    EXPECT_GT (readings.back().reading.confidence, 0.9f);
}

INSTANTIATE_TEST_SUITE_P (OpenStrings, TunerStringTest, testing::ValuesIn (stringCases()), caseName);

TEST (TunerDetector, A110SineAt48kHzGivesA2WithConfidenceRising)
{
    const auto readings = runDetector (sine (110.0, 48000.0, 48000, 0.3f), 48000.0);
    ASSERT_FALSE (readings.empty());
    EXPECT_NEAR (readings.front().seconds, 4096.0 / 48000.0, 256.0 / 48000.0); // the ring is full
    float previousConfidence = 0.0f;
    for (const auto& [seconds, reading, found] : readings)
    {
        EXPECT_TRUE (reading.noteValid);
        EXPECT_EQ (reading.note, 45);
        EXPECT_GE (reading.confidence, previousConfidence);
        previousConfidence = reading.confidence;
    }
    EXPECT_NEAR (readings.back().reading.cents, 0.0f, 0.5f);
    EXPECT_GT (readings.back().reading.confidence, 0.99f);
}

TEST (TunerDetector, AnalysesAbout24TimesPerSecond)
{
    for (double rate : { 44100.0, 48000.0, 96000.0 })
    {
        const auto readings = runDetector (sine (110.0, rate, (int) rate * 2, 0.3f), rate, 64);
        const double hopSeconds = std::floor (rate / 24.0) / rate;
        ASSERT_GT (readings.size(), 2u);
        for (size_t i = 1; i < readings.size(); ++i)
            EXPECT_NEAR (readings[i].seconds - readings[i - 1].seconds, hopSeconds, 64.0 / rate);
    }
}

/** A reading and the block it came with. */
struct BlockReading
{
    int block = 0;
    TunerReading reading;
    bool found = false;
};

/** Feeds `signal` in blocks of the given lengths (the last repeated to the end); every reading. */
std::vector<BlockReading> readingsByBlock (const std::vector<float>& signal, double rate, const std::vector<int>& lengths)
{
    TunerDetector detector;
    detector.prepare (rate, *std::max_element (lengths.begin(), lengths.end()));
    std::vector<BlockReading> readings;
    int start = 0;
    for (int block = 0; start < (int) signal.size(); ++block)
    {
        const int n = std::min (lengths[std::min ((size_t) block, lengths.size() - 1)], (int) signal.size() - start);
        if (detector.process (signal.data() + start, nullptr, n))
            readings.push_back ({ block, detector.reading(), detector.lastAnalysisFoundPitch() });
        start += n;
    }
    return readings;
}

TEST (TunerDetector, ShortBlocksSpreadEachAnalysisOverTheThreeBlocksAfterIt)
{
    // Blocks shorter than 256 samples give the very analysis a long block gives, three blocks
    // later. The long blocks end exactly where the short ones reach an analysis, so both look at
    // the same window.
    for (const auto& [rate, shortBlock] : { std::pair { 48000.0, 32 }, { 48000.0, 64 }, { 96000.0, 32 }, { 44100.0, 128 } })
    {
        const int length = (int) (1.5 * rate);
        const auto signal = pluckedString (noteFrequency (45, 12.0), rate, length, 3, 20, 0.0001, 0.002f);
        const int hop = (int) std::floor (rate / TunerDetector::kAnalysesPerSecond);

        std::vector<int> dueBlocks, longBlocks;
        int blockEnd = 0, lastDueEnd = 0;
        for (int block = 0; (block + 1) * shortBlock <= length; ++block)
        {
            blockEnd = (block + 1) * shortBlock;
            if (blockEnd / hop > (blockEnd - shortBlock) / hop) // this block reaches the next hop
            {
                if (blockEnd >= 2 * TunerPitchAnalysis::kWindowLength) // the ring holds a whole window
                    dueBlocks.push_back (block);
                longBlocks.push_back (blockEnd - lastDueEnd);
                lastDueEnd = blockEnd;
            }
        }
        longBlocks.push_back (length);

        const auto spread = readingsByBlock (signal, rate, { shortBlock });
        const auto whole = readingsByBlock (signal, rate, longBlocks);
        const std::string label = std::to_string ((int) rate) + " Hz, blocks of " + std::to_string (shortBlock);
        ASSERT_GT (dueBlocks.size(), 20u) << label;
        ASSERT_GE (spread.size(), dueBlocks.size() - 1) << label; // the last may end after the signal
        ASSERT_GE (whole.size(), spread.size()) << label;
        for (size_t i = 0; i < spread.size(); ++i)
        {
            EXPECT_EQ (spread[i].block, dueBlocks[i] + 3) << label << ", analysis " << i;
            EXPECT_EQ (spread[i].found, whole[i].found) << label << ", analysis " << i;
            EXPECT_EQ (spread[i].reading.note, whole[i].reading.note) << label << ", analysis " << i;
            EXPECT_EQ (spread[i].reading.cents, whole[i].reading.cents) << label << ", analysis " << i;
            EXPECT_EQ (spread[i].reading.confidence, whole[i].reading.confidence) << label << ", analysis " << i;
        }
        EXPECT_EQ (spread.back().reading.note, 45) << label;
        EXPECT_NEAR (spread.back().reading.cents, 12.0f, kCentsTolerance) << label;
    }
}

/** The readings a tuner should give for `signal` fed in blocks of `lengths` (cycled): at the end
    of every block that reaches the next hop, once the ring holds a whole window, the window is
    the newest 4096 samples taken every second sample; each window's pitch goes to a tracker of
    its own. Only for input loud enough that the tuner applies no lift. */
std::vector<TunerReading> expectedReadings (const std::vector<float>& signal, double rate, const std::vector<int>& lengths)
{
    const int hop = std::max (TunerDetector::kMinimumHopLength, (int) std::floor (rate / TunerDetector::kAnalysesPerSecond));
    constexpr int kRingWindow = 2 * TunerPitchAnalysis::kWindowLength;
    TunerPitchAnalysis analysis;
    TunerNoteTracker tracker;
    std::vector<TunerReading> readings;
    std::vector<double> window ((size_t) TunerPitchAnalysis::kWindowLength);
    int counter = 0, end = 0;
    for (size_t block = 0; end < (int) signal.size(); ++block)
    {
        const int n = std::min (lengths[block % lengths.size()], (int) signal.size() - end);
        end += n;
        counter += n;
        if (counter < hop)
            continue;
        counter %= hop;
        if (end < kRingWindow)
            continue;
        for (size_t k = 0; k < window.size(); ++k)
            window[k] = signal[(size_t) (end - kRingWindow) + 2 * k];
        const auto pitch = analysis.analyse (window.data(), rate / 2.0);
        EXPECT_TRUE (pitch.found) << "the fixture is a clear note";
        tracker.onDetection (pitch.frequency, pitch.correlation);
        readings.push_back (tracker.reading());
    }
    return readings;
}

/** Every reading as it should be, in order, with at most the last analysis still running. */
void expectTheReadingsOfEveryWindow (const std::vector<float>& signal, double rate, const std::vector<int>& lengths,
                                     const std::string& label)
{
    const auto expected = expectedReadings (signal, rate, lengths);
    std::vector<TunerReading> readings;
    TunerDetector detector;
    detector.prepare (rate, *std::max_element (lengths.begin(), lengths.end()));
    int start = 0;
    for (size_t block = 0; start < (int) signal.size(); ++block)
    {
        const int n = std::min (lengths[block % lengths.size()], (int) signal.size() - start);
        if (detector.process (signal.data() + start, nullptr, n))
            readings.push_back (detector.reading());
        start += n;
    }
    ASSERT_GT (expected.size(), 10u) << label;
    ASSERT_GE (readings.size() + 1, expected.size()) << label;
    ASSERT_LE (readings.size(), expected.size()) << label;
    for (size_t i = 0; i < readings.size(); ++i)
    {
        EXPECT_EQ (readings[i].note, expected[i].note) << label << ", analysis " << i;
        EXPECT_EQ (readings[i].cents, expected[i].cents) << label << ", analysis " << i;
        EXPECT_EQ (readings[i].confidence, expected[i].confidence) << label << ", analysis " << i;
    }
}

TEST (TunerDetector, EveryWindowIsAnalysedOnceInOrderWhateverTheBlocks)
{
    // A note that glides a semitone, so each window's reading is its own. At 8 kHz the hop is
    // 333 samples: blocks of 200 reach the next one before the stages of the previous analysis
    // have had their three blocks. Blocks of mixed sizes alternate between analyses in pieces
    // and whole ones, and reach a hop with an analysis still running.
    struct Case
    {
        double rate;
        std::vector<int> lengths;
    };
    for (const auto& c : { Case { 8000.0, { 200 } }, Case { 48000.0, { 32, 300, 64, 17, 512, 32, 32, 32, 1000, 96 } },
                           Case { 96000.0, { 64 } }, Case { 44100.0, { 255, 256 } } })
    {
        const int length = (int) (1.5 * c.rate);
        std::vector<float> glide ((size_t) length);
        double phase = 0.0;
        for (int i = 0; i < length; ++i)
        {
            phase += 2.0 * M_PI * noteFrequency (45, 100.0 * i / length) / c.rate;
            glide[(size_t) i] = 0.3f * (float) std::sin (phase);
        }
        std::ostringstream label;
        label << c.rate << " Hz, blocks";
        for (int n : c.lengths)
            label << ' ' << n;
        expectTheReadingsOfEveryWindow (glide, c.rate, c.lengths, label.str());
    }
}

TEST (TunerDetector, ResetDropsAnAnalysisInProgress)
{
    const double rate = 48000.0;
    const auto signal = sine (110.0, rate, (int) rate, 0.3f);
    TunerDetector detector;
    detector.prepare (rate, 32);
    int start = 0, readings = 0;
    // Up to the third reading, three blocks after its analysis was due. The hop of 2000 samples
    // is 62.5 blocks, so the next analysis is due 59 or 60 blocks later: after 60 more blocks it
    // has started and not ended.
    for (; readings < 3; start += 32)
        readings += detector.process (signal.data() + start, nullptr, 32) ? 1 : 0;
    ASSERT_EQ (detector.hopLength(), 2000);
    for (int block = 0; block < 60; ++block, start += 32)
        ASSERT_FALSE (detector.process (signal.data() + start, nullptr, 32)) << "block " << block;
    detector.reset();

    const std::vector<float> silence (32, 0.0f);
    for (int block = 0; block < 8; ++block)
        EXPECT_FALSE (detector.process (silence.data(), nullptr, 32)) << "block " << block << " after the reset";
    EXPECT_FALSE (detector.reading().noteValid);
}

struct SilentCase
{
    const char* name;
    double frequency;
    float amplitude;
    bool plucked;
};

class TunerReportsNothingTest : public testing::TestWithParam<SilentCase>
{
};

TEST_P (TunerReportsNothingTest, ForInputOutsideWhatItTunes)
{
    const auto& c = GetParam();
    for (double rate : { 44100.0, 48000.0, 96000.0 })
    {
        const int length = (int) rate;
        const auto signal = c.plucked ? pluckedString (c.frequency, rate, length, 7, 8, 0.0001, 0.0f)
                                      : sine (c.frequency, rate, length, c.amplitude);
        for (const auto& [seconds, reading, found] : runDetector (signal, rate))
            ASSERT_FALSE (reading.noteValid) << c.name << " at " << rate << " Hz, " << seconds << " s: note " << reading.note;
    }
}

INSTANTIATE_TEST_SUITE_P (
    OutOfReach, TunerReportsNothingTest,
    testing::Values (SilentCase { "quiet_sine_minus85dB", 110.0, 0.0000794f, false }, // -85 dB RMS, beyond the 16 dB lift
                     SilentCase { "high_sine_500Hz", 500.0, 0.3f, false }, SilentCase { "high_sine_660Hz", 660.0, 0.3f, false },
                     SilentCase { "high_pluck_470Hz", 470.0, 0.3f, true }, SilentCase { "high_pluck_880Hz", 880.0, 0.3f, true },
                     SilentCase { "low_sine_65Hz", 65.0, 0.3f, false }, SilentCase { "low_sine_55Hz", 55.0, 0.3f, false },
                     SilentCase { "low_pluck_60Hz", 60.0, 0.3f, true }),
    [] (const auto& testCase) { return std::string (testCase.param.name); });

TEST (TunerDetector, LiftsQuietInputBy56dBMinusItsLevelUpTo16dB)
{
    struct Case
    {
        double rmsDb, liftDb;
    };
    for (const auto& c : { Case { -66.0, 10.0 }, Case { -75.0, 16.0 }, Case { -50.0, 0.0 }, Case { -85.0, 0.0 } })
    {
        const float amplitude = (float) (std::sqrt (2.0) * std::pow (10.0, c.rmsDb / 20.0));
        TunerDetector detector;
        detector.prepare (48000.0, 480);
        const auto signal = sine (100.0, 48000.0, 48000, amplitude);
        for (int start = 0; start < 48000; start += 480) // whole periods, so each block's RMS is exact
            detector.process (signal.data() + start, nullptr, 480);
        EXPECT_NEAR (toDb (detector.inputGain()), c.liftDb, 0.05) << c.rmsDb << " dB";
        EXPECT_NEAR (detector.reading().levelDb, c.rmsDb, 0.05);
    }
}

TEST (TunerDetector, QuietNoteIsFoundThanksToTheLift)
{
    // -70 dB RMS is below the analysis floor of -64 dB until the lift brings it up.
    const float amplitude = (float) (std::sqrt (2.0) * std::pow (10.0, -70.0 / 20.0));
    const auto readings = runDetector (sine (110.0, 48000.0, 48000, amplitude), 48000.0);
    ASSERT_FALSE (readings.empty());
    EXPECT_TRUE (readings.back().reading.noteValid);
    EXPECT_EQ (readings.back().reading.note, 45);
}

TEST (TunerDetector, NoteClearsAtThe18thSilentAnalysis)
{
    const double rate = 48000.0;
    const int noteEnd = 24000;
    auto signal = sine (110.0, rate, noteEnd, 0.3f);
    signal.resize ((size_t) (noteEnd + 2 * rate), 0.0f);

    int silentAnalyses = 0;
    for (const auto& [seconds, reading, found] : runDetector (signal, rate, 128))
    {
        if (seconds * rate <= noteEnd || found)
            continue;
        ++silentAnalyses;
        EXPECT_EQ (reading.noteValid, silentAnalyses < 18) << "silent analysis " << silentAnalyses;
        EXPECT_EQ (reading.note, silentAnalyses < 18 ? 45 : -1) << "silent analysis " << silentAnalyses;
    }
    EXPECT_GT (silentAnalyses, 18);
}

TEST (TunerDetector, NoteStaysWhileTheInputIsQuietButNotSilent)
{
    // A block level above -72 dB keeps the note even when nothing is detected.
    const double rate = 48000.0;
    auto signal = sine (110.0, rate, 24000, 0.3f);
    const auto hiss = whiteNoise ((int) rate * 2, 3, 0.001f); // about -65 dB RMS
    signal.insert (signal.end(), hiss.begin(), hiss.end());
    const auto readings = runDetector (signal, rate);
    EXPECT_TRUE (readings.back().reading.noteValid);
    EXPECT_EQ (readings.back().reading.note, 45);
}

TEST (TunerDetector, AClearNewPitchTakesOverTheNote)
{
    const double rate = 48000.0;
    auto signal = sine (noteFrequency (45), rate, (int) rate, 0.3f);
    const auto next = sine (noteFrequency (46, 40.0), rate, (int) rate, 0.3f); // A#2 + 40 cents
    signal.insert (signal.end(), next.begin(), next.end());

    const auto readings = runDetector (signal, rate);
    const auto& last = readings.back().reading;
    EXPECT_EQ (last.note, 46);
    EXPECT_NEAR (last.cents, 40.0f, kCentsTolerance);
}

TEST (TunerDetector, NonFiniteInputIsTreatedAsSilence)
{
    auto signal = sine (110.0, 48000.0, 48000, 0.3f);
    for (size_t i = 1000; i < signal.size(); i += 997)
        signal[i] = std::numeric_limits<float>::quiet_NaN();
    const auto readings = runDetector (signal, 48000.0);
    EXPECT_TRUE (readings.back().reading.noteValid);
    EXPECT_EQ (readings.back().reading.note, 45);
    EXPECT_TRUE (std::isfinite (readings.back().reading.levelDb));
}

TEST (TunerDetector, StereoInputIsAveraged)
{
    // Opposite channels cancel: nothing to tune.
    constexpr int kBlocks = 180, kBlock = 256;
    auto left = sine (110.0, 48000.0, kBlocks * kBlock, 0.3f);
    auto right = left;
    for (auto& sample : right)
        sample = -sample;
    TunerDetector detector;
    detector.prepare (48000.0, kBlock);
    for (int start = 0; start < kBlocks * kBlock; start += kBlock)
        detector.process (left.data() + start, right.data() + start, kBlock);
    EXPECT_FALSE (detector.reading().noteValid);
    EXPECT_EQ (detector.reading().levelDb, TunerDetector::kLevelFloorDb);
}
} // namespace
} // namespace rigforge::test
