// The whole rig under load: the audio thread plays blocks of every size from 1 to 4096 and the
// host changes rate between blocks, while the message thread loads, clears and swaps models,
// impulse responses and cabinet models (the processor's load threads do the work), switches
// scenes, saves and restores the state and runs the tuner and level matching. The audio thread
// must come through with finite output within ±1, without allocating, freeing or taking any
// pthread lock (the state lock is a juce::SpinLock, not counted; see support/LockCounter.h).
//
// The normal run lasts a few seconds; RIGFORGE_STRESS_SECONDS=N runs it for N seconds (the
// sanitizer runs use a longer one).

#include <algorithm>
#include <atomic>
#include <chrono>
#include <cmath>
#include <cstdlib>
#include <iostream>
#include <random>
#include <thread>

#include <gtest/gtest.h>

#include "content/assets/AssetTestSupport.h"
#include "content/parameters/ParameterIds.h"
#include "engine/StressRig.h"
#include "support/AllocationCounter.h"
#include "support/LockCounter.h"
#include "support/ProcessorHarness.h"
#include "support/Signals.h"

namespace
{
using namespace rigforge;
using namespace rigforge::test;

double stressSeconds()
{
    if (const char* text = std::getenv ("RIGFORGE_STRESS_SECONDS"))
        if (const double seconds = std::atof (text); seconds > 0.0)
            return seconds;
    return 3.0;
}

/** What the audio thread saw; written by it alone and read after it has been joined. */
struct AudioTally
{
    std::size_t blocks = 0, samples = 0, rateChanges = 0;
    std::size_t allocations = 0, frees = 0, locks = 0;
    std::size_t nonFinite = 0, outOfRange = 0;
    float largest = 0.0f;
    int smallestBlock = kMaxBlock, largestBlock = 0;
};

/** Plays blocks until told to stop, as a host's audio thread does: sizes from 1 to 4096, more
    often small than large (log-uniform), and now and then a device restart at another rate. */
class AudioThread
{
public:
    AudioThread (ProcessorHarness& harnessToPlay, const std::vector<float>& inputSignal)
        : harness (harnessToPlay), input (inputSignal)
    {
    }

    void run (const std::atomic<bool>& stop)
    {
        std::mt19937 random (20261213u);
        std::uniform_real_distribution<double> logSize (0.0, std::log ((double) kMaxBlock));
        std::uniform_int_distribution<int> blocksUntilRestart (20, 400), rateIndex (0, 3);
        int untilRestart = blocksUntilRestart (random);
        std::size_t position = 0;

        while (! stop.load())
        {
            if (--untilRestart <= 0)
            {
                restartAt (kHostRates[(size_t) rateIndex (random)]);
                untilRestart = blocksUntilRestart (random);
            }
            // Every 64th block is one of the extremes, 1 or 4096 samples, in turn.
            const bool extreme = tally.blocks % 64 == 63;
            const int n = extreme ? ((tally.blocks / 64) % 2 == 0 ? 1 : kMaxBlock)
                                  : std::clamp ((int) std::lround (std::exp (logSize (random))), 1, kMaxBlock);
            if (position + (size_t) n > input.size())
                position = 0;
            addRandomMidi (random, n);
            playCounted (input.data() + position, n);
            position += (size_t) n;
            noteCoverage();
        }
    }

    /** Set once the thread has played both extreme sizes and restarted at least once: the run
        goes on past its time until then, since a slow build (a sanitizer's) plays few blocks. */
    bool hasCoveredEverything() const { return coveredEverything.load(); }

    AudioTally tally;

private:
    void noteCoverage()
    {
        if (tally.rateChanges > 0 && tally.smallestBlock == 1 && tally.largestBlock == kMaxBlock)
            coveredEverything = true;
    }

    /** Now and then a Program Change, and Control Changes on the first eight controllers (the
        ones the message thread binds), on channels 1 and 2. */
    void addRandomMidi (std::mt19937& random, int n)
    {
        std::uniform_int_distribution<int> count (0, 3), kind (0, 9), channel (1, 2), position (0, n - 1), data (0, 127);
        for (int events = count (random); events > 0; --events)
        {
            const auto message = kind (random) == 0 ? juce::MidiMessage::programChange (channel (random), data (random) % 16)
                                                    : juce::MidiMessage::controllerEvent (channel (random), data (random) % 8, data (random));
            harness.nextBlockMidi().addEvent (message, position (random));
        }
    }

    void restartAt (double rate)
    {
        auto& processor = harness.processor();
        processor.releaseResources();
        processor.setRateAndBufferSizeDetails (rate, kMaxBlock);
        processor.prepareToPlay (rate, kMaxBlock);
        ++tally.rateChanges;
    }

    void playCounted (const float* mono, int n)
    {
        ScopedAllocationCount allocations;
        ScopedLockCount locks;
        const auto& output = harness.playBlock (mono, n);
        tally.allocations += allocations.allocations();
        tally.frees += allocations.frees();
        tally.locks += locks.count();

        for (int channel = 0; channel < output.getNumChannels(); ++channel)
            for (int i = 0; i < n; ++i)
            {
                const float sample = output.getSample (channel, i);
                if (! std::isfinite (sample))
                    ++tally.nonFinite;
                else if (std::abs (sample) > 1.0f)
                    ++tally.outOfRange;
                if (std::isfinite (sample))
                    tally.largest = std::max (tally.largest, std::abs (sample));
            }
        ++tally.blocks;
        tally.samples += (size_t) n;
        tally.smallestBlock = std::min (tally.smallestBlock, n);
        tally.largestBlock = std::max (tally.largestBlock, n);
    }

    ProcessorHarness& harness;
    const std::vector<float>& input;
    std::atomic<bool> coveredEverything { false };
};

/** A loud guitar-like signal, hot enough that the output limiter has work to do. */
std::vector<float> stressInput()
{
    auto signal = pluckedString (110.0, 48000.0, 1 << 17, 7);
    const auto high = pluckedString (329.6, 48000.0, 1 << 17, 11);
    for (size_t i = 0; i < signal.size(); ++i)
        signal[i] = 2.5f * (signal[i] + high[i]);
    return signal;
}

TEST (Stress, TheAudioThreadStaysCleanWhileTheRigChangesUnderIt)
{
    StressFiles files;
    ProcessorHarness harness (kHostRates[1], kMaxBlock, 2, 2);
    const auto input = stressInput();

    AudioThread audio (harness, input);
    std::atomic<bool> stop { false };
    std::thread audioThread ([&] { audio.run (stop); });

    RigActions actions (harness.processor(), files, 7u);
    const auto end = std::chrono::steady_clock::now() + std::chrono::duration<double> (stressSeconds());
    const auto giveUp = end + std::chrono::minutes (5);
    auto keepGoing = [&]
    {
        const auto now = std::chrono::steady_clock::now();
        return now < giveUp && (now < end || ! audio.hasCoveredEverything());
    };
    while (keepGoing())
    {
        actions.runOne();
        std::this_thread::sleep_for (std::chrono::milliseconds (actions.pause()));
    }
    stop = true;
    audioThread.join();
    ASSERT_TRUE (harness.processor().waitForAssetLoads (120000));
    harness.processor().runHousekeepingTick();

    const auto& tally = audio.tally;
    std::cout << "[stress] " << tally.blocks << " blocks, " << tally.samples << " samples, " << tally.rateChanges
              << " rate changes, " << actions.count() << " rig changes (" << actions.summary() << ")\n";
    EXPECT_EQ (tally.allocations, 0u);
    EXPECT_EQ (tally.frees, 0u);
    EXPECT_EQ (tally.locks, 0u);
    EXPECT_EQ (tally.nonFinite, 0u);
    EXPECT_EQ (tally.outOfRange, 0u) << "largest " << tally.largest;
    EXPECT_GT (tally.blocks, 100u);
    EXPECT_GT (tally.rateChanges, 0u);
    EXPECT_EQ (tally.smallestBlock, 1);
    EXPECT_EQ (tally.largestBlock, kMaxBlock);
    EXPECT_GT (actions.count(), 20u);

    // The rig still plays afterwards: a known model and cabinet, the first scene, a steady tone.
    actions.settleOnKnownRig();
    const auto tone = sine (220.0, 48000.0, kMaxBlock * 16, 0.3f);
    double energy = 0.0;
    for (int b = 0; b < 16; ++b)
    {
        const auto& output = harness.playBlock (tone.data() + b * kMaxBlock, kMaxBlock);
        for (int i = 0; i < kMaxBlock; ++i)
            energy += (double) output.getSample (0, i) * output.getSample (0, i);
    }
    EXPECT_GT (std::sqrt (energy / (16.0 * kMaxBlock)), 1.0e-3);
}
} // namespace
