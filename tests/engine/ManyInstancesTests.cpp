// Several rigs in one process, as a host runs them: instances are made, play and are dropped on
// different threads at the same time, each loading the default model and building its cabinet,
// while the process-wide things they share (the fast-tanh switch, the activation registry, the
// FFT planners, the load threads) must keep every one of them playing finite, bounded audio.

#include <atomic>
#include <cmath>
#include <thread>
#include <vector>

#include <gtest/gtest.h>

#include "content/RigState.h"
#include "content/parameters/ParameterIds.h"
#include "engine/RigforgeAudioProcessor.h"

using namespace rigforge;

namespace
{
constexpr int kBlock = 128;

/** Plays `blocks` blocks of a 110 Hz sine; false if any output sample is not finite or exceeds 1. */
bool playsBounded (RigforgeAudioProcessor& processor, double rate, int blocks)
{
    juce::AudioBuffer<float> buffer (2, kBlock);
    juce::MidiBuffer midi;
    double phase = 0.0;
    for (int b = 0; b < blocks; ++b)
    {
        for (int i = 0; i < kBlock; ++i)
        {
            const auto sample = (float) (0.3 * std::sin (phase));
            phase += juce::MathConstants<double>::twoPi * 110.0 / rate;
            buffer.setSample (0, i, sample);
            buffer.setSample (1, i, sample);
        }
        processor.processBlock (buffer, midi);
        for (int channel = 0; channel < buffer.getNumChannels(); ++channel)
            for (int i = 0; i < kBlock; ++i)
                if (const float x = buffer.getSample (channel, i); ! std::isfinite (x) || std::abs (x) > 1.0f)
                    return false;
    }
    return true;
}

/** One host thread's life: make an instance, let its loads land, play, change the rate, play,
    drop it; again. */
void instancesComeAndGo (int thread, std::atomic<int>& failures)
{
    for (int round = 0; round < 3; ++round)
    {
        RigforgeAudioProcessor processor (ProcessorOptions::isolated());
        processor.loadModelAsync (processor.getDefaultModelFile().getFullPathName(), {}, false);
        processor.installDefaultCab();
        processor.setCabMode (cabModeIr);
        if (! processor.waitForAssetLoads (120000))
            ++failures;
        processor.setParameterValue (ParamIDs::scenePreset, (float) (1 + (thread + round) % 6));
        processor.setParameterValue (ParamIDs::tunerOn, 1.0f); // its analysis plans FFTs too
        processor.setParameterValue (ParamIDs::tunerMuteWhenOn, 0.0f);
        const double firstRate = (thread + round) % 2 == 0 ? 48000.0 : 44100.0;
        processor.prepareToPlay (firstRate, kBlock);
        if (! playsBounded (processor, firstRate, 40))
            ++failures;
        processor.releaseResources();
        processor.prepareToPlay (96000.0, kBlock);
        if (! playsBounded (processor, 96000.0, 40))
            ++failures;
        processor.releaseResources();
    }
}
} // namespace

TEST (ManyInstances, ComeAndGoOnSeveralThreadsWhileOthersPlay)
{
    std::atomic<int> failures { 0 };
    std::vector<std::thread> hostThreads;
    for (int thread = 0; thread < 3; ++thread)
        hostThreads.emplace_back (instancesComeAndGo, thread, std::ref (failures));
    for (auto& hostThread : hostThreads)
        hostThread.join();
    EXPECT_EQ (failures.load(), 0);
}
