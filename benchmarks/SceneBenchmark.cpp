// Scenes and saved state: the chain's real-time factor with the busiest factory scene selected,
// and the message-thread cost of a housekeeping tick and of a state save and restore.

#include "ProcessorBenchmark.h"

namespace rigforge::bench
{
namespace
{
constexpr int kLeadPush = 6; // compressor, all three drives, delay, reverb

void selectScene (RigforgeAudioProcessor& processor, int sceneIndex)
{
    processor.setScenePreset (sceneIndex);
    for (int run = 0; run < 6; ++run) // selection, one re-application, three settling runs
        processor.runSceneWatchers();
}

void BM_ChainLeadPushScene (benchmark::State& state)
{
    benchmarkProcessor (state, [] (RigforgeAudioProcessor& processor) { selectScene (processor, kLeadPush); });
}

void BM_HousekeepingTick (benchmark::State& state)
{
    RigforgeAudioProcessor processor (ProcessorOptions::isolated());
    selectScene (processor, kLeadPush);
    for (auto _ : state)
        processor.runHousekeepingTick();
}

void BM_StateSaveAndRestore (benchmark::State& state)
{
    RigforgeAudioProcessor processor (ProcessorOptions::isolated());
    selectScene (processor, kLeadPush);
    juce::MemoryBlock block;
    for (auto _ : state)
    {
        processor.getStateInformation (block);
        processor.setStateInformation (block.getData(), (int) block.getSize());
    }
    state.counters["bytes"] = (double) block.getSize();
}
} // namespace

BENCHMARK (BM_ChainLeadPushScene)->Arg (32)->Arg (64)->Arg (128)->Arg (256)->Arg (512);
BENCHMARK (BM_HousekeepingTick);
BENCHMARK (BM_StateSaveAndRestore)->Unit (benchmark::kMicrosecond);
} // namespace rigforge::bench
