// The whole chain's real-time factor at 48 kHz for the block sizes players use.

#include "BenchmarkSupport.h"
#include "engine/RigforgeAudioProcessor.h"

namespace rigforge::bench
{
namespace
{
void runChain (benchmark::State& state, const std::function<void (RigforgeAudioProcessor&)>& configure)
{
    const int blockSize = (int) state.range (0);
    RigforgeAudioProcessor processor (ProcessorOptions::isolated());
    configure (processor);
    processor.prepareToPlay (kBenchSampleRate, blockSize);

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
        processor.processBlock (buffer, midi);
        benchmark::DoNotOptimize (buffer.getReadPointer (0));
        processed += blockSize;
    }
    reportRealTimeFactor (state, processed);
}

void BM_ChainDefaults (benchmark::State& state)
{
    runChain (state, [] (RigforgeAudioProcessor&) {});
}
} // namespace

BENCHMARK (BM_ChainDefaults)->Arg (32)->Arg (64)->Arg (128)->Arg (512);
} // namespace rigforge::bench

