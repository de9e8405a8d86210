// Scenes and saved state: the chain's real-time factor with the busiest factory scene selected,
// and the message-thread cost of a housekeeping tick and of a state save and restore.

#include "BenchmarkSupport.h"
#include "engine/RigforgeAudioProcessor.h"

namespace rigforge::bench
{
namespace
{
constexpr int kLeadPush = 6; // compressor, all three drives, delay, reverb

std::unique_ptr<RigforgeAudioProcessor> processorWithScene (int sceneIndex)
{
    auto processor = std::make_unique<RigforgeAudioProcessor> (ProcessorOptions::isolated());
    processor->setScenePreset (sceneIndex);
    for (int run = 0; run < 6; ++run)
        processor->runSceneWatchers();
    return processor;
}

void BM_ChainLeadPushScene (benchmark::State& state)
{
    const int blockSize = (int) state.range (0);
    auto processor = processorWithScene (kLeadPush);
    processor->prepareToPlay (kBenchSampleRate, blockSize);

    const auto signal = guitarLikeSignal ((int) kBenchSampleRate * 4);
    juce::AudioBuffer<float> buffer (2, blockSize);
    juce::MidiBuffer midi;
    size_t position = 0;
    double processed = 0.0;
    for (auto _ : state)
    {
        if (position + (size_t) blockSize > signal.size())
            position = 0;
        buffer.copyFrom (0, 0, signal.data() + position, blockSize);
        buffer.copyFrom (1, 0, signal.data() + position, blockSize);
        position += (size_t) blockSize;
        processor->processBlock (buffer, midi);
        benchmark::DoNotOptimize (buffer.getReadPointer (0));
        processed += blockSize;
    }
    reportRealTimeFactor (state, processed);
}

void BM_HousekeepingTick (benchmark::State& state)
{
    auto processor = processorWithScene (kLeadPush);
    for (auto _ : state)
        processor->runHousekeepingTick();
}

void BM_StateSaveAndRestore (benchmark::State& state)
{
    auto processor = processorWithScene (kLeadPush);
    juce::MemoryBlock block;
    for (auto _ : state)
    {
        processor->getStateInformation (block);
        processor->setStateInformation (block.getData(), (int) block.getSize());
    }
    state.counters["bytes"] = (double) block.getSize();
}
} // namespace

BENCHMARK (BM_ChainLeadPushScene)->Arg (32)->Arg (64)->Arg (128)->Arg (256)->Arg (512);
BENCHMARK (BM_HousekeepingTick);
BENCHMARK (BM_StateSaveAndRestore)->Unit (benchmark::kMicrosecond);
} // namespace rigforge::bench
