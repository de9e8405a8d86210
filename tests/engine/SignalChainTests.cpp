// The chain's frame: block geometry, input handling, gains, meters, the output guard and the
// limiter, and the console debug lines.

#include <gmock/gmock.h>
#include <gtest/gtest.h>

#include "content/parameters/ParameterIds.h"
#include "support/ConsoleCapture.h"
#include "support/ProcessorHarness.h"
#include "support/Signals.h"

namespace
{
using namespace rigforge;
using namespace rigforge::test;

// Every test here runs at this rate, so the block durations, meter falls and step sizes worked out
// below assume 48 kHz.
constexpr double kRate = 48000.0;

/** Steady-state RMS of the last half of a rendered channel. */
double tailRms (const std::vector<float>& channel)
{
    // For an odd length the later part is the longer one: 9601 samples give half = 4800 and an RMS
    // over 4801 samples.
    const int half = (int) channel.size() / 2;
    return rmsOf (channel.data() + half, (int) channel.size() - half);
}

TEST (SignalChain, ProcessesABlockOfCapacityAndSilencesALongerOne)
{
    ProcessorHarness harness (kRate, 256);
    harness.disableDefaultEffects();
    auto& processor = harness.processor();
    // With 256-sample host blocks the capacity is 4096, so the first block sits exactly at it and
    // the second goes one sample past it.
    const int capacity = 4096; // the larger of 4096 and the host's maximum block

    juce::AudioBuffer<float> block (2, capacity);
    block.clear(); // a new buffer holds whatever the memory held
    auto tone = sine (440.0, kRate, capacity, 0.1f);
    block.copyFrom (0, 0, tone.data(), capacity);
    harness.processBlock (block);
    EXPECT_GT (peakOf (block.getReadPointer (0), capacity), 0.01f);

    // Both channels are filled over their whole length, so the buffer needs no clear and silence
    // on either side cannot be left over from memory.
    juce::AudioBuffer<float> tooLong (2, capacity + 1);
    auto longerTone = sine (440.0, kRate, capacity + 1, 0.1f);
    tooLong.copyFrom (0, 0, longerTone.data(), capacity + 1);
    tooLong.copyFrom (1, 0, longerTone.data(), capacity + 1);
    harness.processBlock (tooLong);
    EXPECT_EQ (peakOf (tooLong.getReadPointer (0), capacity + 1), 0.0f);
    EXPECT_EQ (peakOf (tooLong.getReadPointer (1), capacity + 1), 0.0f);
    (void) processor;
}

TEST (SignalChain, CapacityFollowsALargerHostBlock)
{
    // A 6000-sample host block lifts the capacity above 4096, so a block of that size must play
    // instead of being silenced.
    ProcessorHarness harness (kRate, 6000);
    harness.disableDefaultEffects();
    juce::AudioBuffer<float> block (2, 6000);
    block.clear();
    auto tone = sine (440.0, kRate, 6000, 0.1f);
    block.copyFrom (0, 0, tone.data(), 6000);
    harness.processBlock (block);
    EXPECT_GT (peakOf (block.getReadPointer (0), 6000), 0.01f);
}

TEST (SignalChain, MonoInputPlaysOnBothOutputChannels)
{
    ProcessorHarness harness (kRate, 256, 1, 2);
    harness.disableDefaultEffects();
    const auto out = harness.run (sine (440.0, kRate, 9600, 0.1f));
    EXPECT_GT (tailRms (out[0]), 0.01);
    EXPECT_GT (tailRms (out[1]), 0.01);
}

TEST (SignalChain, StereoInputIsAveragedAndTheMeterShowsTheLargerSide)
{
    ProcessorHarness harness (kRate, 480, 2, 2);
    harness.disableDefaultEffects();
    const int n = 480;
    const auto tone = sine (1000.0, kRate, n, 0.5f);

    // Opposite sides cancel in the average.
    juce::AudioBuffer<float> block (2, n);
    block.copyFrom (0, 0, tone.data(), n);
    // The right channel is the tone scaled by -1, so the two sides sum to zero sample for sample.
    block.copyFrom (1, 0, tone.data(), n, -1.0f);
    harness.processBlock (block);
    EXPECT_LT (peakOf (block.getReadPointer (0), n), 1.0e-6f);
    // The averaged signal is silent, yet the meter must still equal the tone's own peak in dB, so
    // it is read from the channels before they are combined.
    EXPECT_NEAR (harness.processor().getReadouts().inputMeterDb.load(), toDb (peakOf (tone.data(), n)), 0.01);

    // One side only: the mono signal is half of it, the meter still shows the full side.
    ProcessorHarness oneSide (kRate, 480, 2, 2), halfMono (kRate, 480, 1, 2);
    oneSide.disableDefaultEffects();
    halfMono.disableDefaultEffects();
    std::vector<float> half (tone.size());
    std::transform (tone.begin(), tone.end(), half.begin(), [] (float x) { return 0.5f * x; });

    // With the right side at zero, the stereo block and the half-level mono block should feed the
    // chain the same samples, so their outputs are compared sample by sample.
    juce::AudioBuffer<float> left (2, n), mono (2, n);
    left.clear();
    mono.clear();
    left.copyFrom (0, 0, tone.data(), n);
    mono.copyFrom (0, 0, half.data(), n);
    oneSide.processBlock (left);
    halfMono.processBlock (mono);
    for (int i = 0; i < n; ++i)
        ASSERT_NEAR (left.getSample (0, i), mono.getSample (0, i), 1e-6f) << i;
    EXPECT_NEAR (oneSide.processor().getReadouts().inputMeterDb.load(), toDb (peakOf (tone.data(), n)), 0.01);
    // The two meters differ by about 6 dB (20·log10 2): each follows the peak of what it was
    // given.
    EXPECT_NEAR (halfMono.processor().getReadouts().inputMeterDb.load(), toDb (peakOf (half.data(), n)), 0.01);
}

TEST (SignalChain, InputAndOutputGainsReachTheirTargetsSmoothly)
{
    const auto tone = sine (1000.0, kRate, 24000, 0.05f);
    ProcessorHarness reference (kRate, 256), gained (kRate, 256);
    for (auto* harness : { &reference, &gained })
        harness->disableDefaultEffects();
    const auto before = reference.run (tone);

    // +6 dB in and -3 dB out make a net +3 dB, and the test expects the tail RMS ratio to come to
    // 3 dB within 0.02, so the chain between the two gains must scale this 0.05-amplitude tone
    // linearly.
    gained.set (ParamIDs::input, 6.0f);
    gained.set (ParamIDs::output, -3.0f);
    const auto after = gained.run (tone);

    for (int channel = 0; channel < 2; ++channel)
        EXPECT_NEAR (toDb (tailRms (after[(size_t) channel]) / tailRms (before[(size_t) channel])), 3.0, 0.02);

    // No step anywhere: the largest sample-to-sample change stays that of a steady sine.
    float largestStep = 0.0f;
    for (size_t i = 1; i < after[0].size(); ++i)
        largestStep = std::max (largestStep, std::abs (after[0][i] - after[0][i - 1]));
    // A sine of amplitude A at f Hz moves at most 2πfA/rate per sample; 1000 Hz at 48 kHz gives
    // about 0.131·A, with A taken from the settled second half and 5% headroom allowed. A jump in
    // gain would show as one larger step.
    const float steadyStep = (float) (2.0 * kPi * 1000.0 / kRate) * peakOf (after[0].data() + 12000, 12000);
    EXPECT_LT (largestStep, steadyStep * 1.05f);
}

TEST (SignalChain, SceneTrimsMoveTheOutputLevel)
{
    const auto tone = sine (1000.0, kRate, 24000, 0.02f);
    ProcessorHarness custom (kRate, 256), leadPush (kRate, 256);
    for (auto* harness : { &custom, &leadPush })
        harness->disableDefaultEffects();
    // Scene 6's trim is stored straight into the rig state before the scene is selected, so the
    // output must sit 11.1 dB below the harness left on its default scene.
    leadPush.processor().getRigState().sceneTrims.sceneTrim (6)->store (-11.1f);
    leadPush.set (ParamIDs::scenePreset, 6.0f);
    const auto a = custom.run (tone);
    const auto b = leadPush.run (tone);
    EXPECT_NEAR (toDb (tailRms (b[0]) / tailRms (a[0])), -11.1, 0.02);
}

TEST (SignalChain, LimiterKeepsTheOutputWithinOne)
{
    ProcessorHarness harness (kRate, 256);
    harness.disableDefaultEffects();
    // +24 dB on both gains drives even the 0.9 burst far beyond full scale, so the limiter stage
    // alone must keep the output bounded.
    harness.set (ParamIDs::output, 24.0f);
    harness.set (ParamIDs::input, 24.0f);
    harness.prepare();

    // A sudden loud transient after silence passes the limiter's compressors before they react;
    // the clip still holds it to ±1.
    std::vector<float> input (48000, 0.0f);
    for (int i = 24000; i < 24100; ++i)
        input[(size_t) i] = (i % 2 == 0) ? 0.9f : -0.9f;
    const auto out = harness.run (input);
    for (const auto& channel : out)
        EXPECT_LE (peakOf (channel.data(), (int) channel.size()), 1.0f);
    // The peak must also exceed 0.9, so muting the transient instead of holding it near full scale
    // would fail.
    EXPECT_GT (peakOf (out[0].data(), (int) out[0].size()), 0.9f);
}

TEST (SignalChain, NonFiniteSamplesNeverReachTheOutput)
{
    ProcessorHarness harness (kRate, 64);
    harness.disableDefaultEffects();
    auto input = sine (440.0, kRate, 640, 0.2f);
    // NaN and both infinities all fall in the first of ten 64-sample blocks, and every output
    // sample, in that block and after, must still be finite and within ±1.
    input[10] = std::numeric_limits<float>::quiet_NaN();
    input[20] = std::numeric_limits<float>::infinity();
    input[30] = -std::numeric_limits<float>::infinity();
    const auto out = harness.run (input);
    for (const auto& channel : out)
        for (float sample : channel)
            ASSERT_TRUE (std::isfinite (sample) && std::abs (sample) <= 1.0f);
}

TEST (SignalChain, OutputMeterFallsAtTwentyFourDbPerSecond)
{
    ProcessorHarness harness (kRate, 480);
    harness.disableDefaultEffects();
    harness.run (sine (1000.0, kRate, 4800, 0.1f));
    const float loud = harness.processor().getReadouts().outputMeterDb.load();
    const float loudInput = harness.processor().getReadouts().inputMeterDb.load();
    harness.runSilence (10);
    // Ten blocks of 10 ms: 2.4 dB lower, no faster.
    EXPECT_NEAR (harness.processor().getReadouts().outputMeterDb.load(), loud - 2.4f, 1e-3);
    EXPECT_NEAR (harness.processor().getReadouts().inputMeterDb.load(), loudInput - 2.4f, 1e-3);
    // 5000 blocks are 50 s, far longer than any fall from the loud level needs, so the meter must
    // have reached its -120 dB floor and stopped there.
    harness.runSilence (5000);
    EXPECT_EQ (harness.processor().getReadouts().outputMeterDb.load(), -120.0f);
}

//==================================================================================================
// Debug lines

std::vector<std::string> linesStartingWith (const std::string& text, const std::string& prefix)
{
    std::vector<std::string> lines;
    std::istringstream stream (text);
    // rfind from position 0 can only match at the very start, so this keeps lines that begin with
    // the prefix.
    for (std::string line; std::getline (stream, line);)
        if (line.rfind (prefix, 0) == 0)
            lines.push_back (line);
    return lines;
}

std::string decibelText (double gain)
{
    // Formats a gain as the debug lines are expected to: zero, negative gains and anything below
    // -120 dB print as -120.0 dB, and non-negative values get a plus sign; 0.5 gives -6.0 dB and
    // 1.0 gives +0.0 dB.
    const double dB = gain > 0 ? std::max (-120.0, 20.0 * std::log10 (gain)) : -120.0;
    return juce::String ((dB >= 0 ? "+" : "") + juce::String (dB, 1) + " dB").toStdString();
}

TEST (SignalChain, DebugLinesAreWrittenOncePerSecondToBothStreams)
{
    ProcessorHarness harness (kRate, 480);
    harness.disableDefaultEffects();
    harness.processor().setDebugLoggingEnabled (true);
    harness.set (ParamIDs::input, -6.0f);
    harness.prepare();

    // Ten whole periods per block: peak and RMS of the input are exact.
    const auto block = sine (1000.0, kRate, 480, 0.5f);
    std::vector<float> input;
    // 201 blocks of 10 ms with one line per second, starting at the first block, put lines at
    // blocks 0, 100 and 200, so three of each kind are expected.
    for (int b = 0; b < 201; ++b)
        input.insert (input.end(), block.begin(), block.end());

    ConsoleCapture console;
    const auto out = harness.run (input);
    const auto stdoutText = console.standardOutput();
    const auto stderrText = console.standardError();

    const auto inputLines = linesStartingWith (stdoutText, "[Rigforge] Input debug");
    ASSERT_EQ (inputLines.size(), 3u);
    EXPECT_EQ (linesStartingWith (stderrText, "[Rigforge] Input debug"), inputLines);

    // The rig-in figures follow the -6 dB input gain: 0.5 × 10^(-6/20) is about 0.251, and a
    // sine's RMS is its peak over √2.
    const double gained = 0.5 * std::pow (10.0, -6.0 / 20.0);
    const std::string expectedInput = "[Rigforge] Input debug iface peak " + decibelText (0.5) + " rms "
                                      + decibelText (0.5 / std::sqrt (2.0)) + " | app in -6.0 dB | rig in peak "
                                      + decibelText (gained) + " rms " + decibelText (gained / std::sqrt (2.0));
    EXPECT_EQ (inputLines[1], expectedInput);

    const auto ampLines = linesStartingWith (stdoutText, "[Rigforge] Amp debug");
    ASSERT_EQ (ampLines.size(), 3u);
    EXPECT_EQ (linesStartingWith (stderrText, "[Rigforge] Amp debug"), ampLines);
    // GoogleTest's (POSIX extended) regular expressions: GCC 12 cannot compile std::regex without
    // a false maybe-uninitialized warning under the sanitizers' instrumentation.
    EXPECT_THAT (ampLines[2], ::testing::MatchesRegex (R"(\[Rigforge\] Amp debug post amp peak [+-][0-9]+\.[0-9] dB )"
                                                       R"(rms [+-][0-9]+\.[0-9] dB \| cab none \| final out peak .*)"));

    // The final values describe the written output of the block that wrote the line (block 200),
    // measured over both channels.
    const float* left = out[0].data() + 200 * 480;
    const float* right = out[1].data() + 200 * 480;
    const float peak = std::max (peakOf (left, 480), peakOf (right, 480));
    // The RMS is taken over all 960 samples of both channels together, and the peak is the larger
    // of the two sides.
    double squares = 0.0;
    for (int i = 0; i < 480; ++i)
        squares += (double) left[i] * left[i] + (double) right[i] * right[i];
    const std::string expectedEnd = "| final out peak " + decibelText (peak) + " rms " + decibelText (std::sqrt (squares / 960));
    // Only the end of the line is compared exactly; the earlier fields are checked by the pattern
    // alone.
    EXPECT_EQ (ampLines[2].substr (ampLines[2].size() - expectedEnd.size()), expectedEnd);
}

TEST (SignalChain, DebugLinesStaySilentWhileLoggingIsOffAndStartAtOnce)
{
    ProcessorHarness harness (kRate, 480);
    harness.disableDefaultEffects();
    const auto tone = sine (1000.0, kRate, 480 * 50, 0.2f);
    {
        ConsoleCapture console;
        // Fifty blocks of 10 ms are played with logging off, and neither stream may receive
        // anything.
        harness.run (tone);
        EXPECT_TRUE (console.standardOutput().empty());
        EXPECT_TRUE (console.standardError().empty());
    }
    harness.processor().setDebugLoggingEnabled (true);
    ConsoleCapture console;
    // A single block right after enabling must already yield an input line, so logging does not
    // wait a second from when it was turned on.
    harness.run (std::vector<float> (tone.begin(), tone.begin() + 480));
    EXPECT_EQ (linesStartingWith (console.standardOutput(), "[Rigforge] Input debug").size(), 1u);
}
} // namespace
