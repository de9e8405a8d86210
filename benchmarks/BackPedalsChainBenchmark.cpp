// The whole chain's real-time factor with every unit switched on, at 48 kHz, for the block sizes
// players use.

#include "BenchmarkSupport.h"
#include "engine/ParameterIds.h"
#include "engine/RigforgeAudioProcessor.h"

namespace rigforge::bench
{
namespace
{
void switchOnEveryUnit (RigforgeAudioProcessor& processor)
{
    for (const char* id : { ParamIDs::compOn, ParamIDs::katanaOn, ParamIDs::bbOn, ParamIDs::klonOn, ParamIDs::aquaOn,
                            ParamIDs::chorusOn, ParamIDs::eqOn, ParamIDs::biampOn, ParamIDs::hpMode, ParamIDs::tremOn,
                            ParamIDs::reverbOn, ParamIDs::deep, ParamIDs::bright })
        processor.setParameterValue (id, 1.0f);
    processor.setParameterValue (ParamIDs::noiseGate, 0.3f);
    processor.setParameterValue (ParamIDs::bloom, 0.6f);
    processor.setParameterValue (ParamIDs::cabVoice, 3.0f);
    processor.setParameterValue (ParamIDs::eqLow, 4.0f);
    processor.setParameterValue (ParamIDs::eqHighMid, -3.0f);
    processor.setParameterValue (ParamIDs::eqHigh, 2.0f);
    processor.setParameterValue (ParamIDs::eqMaster, 1.0f);
}

void BM_ChainEveryUnitOn (benchmark::State& state)
{
    const int blockSize = (int) state.range (0);
    RigforgeAudioProcessor processor (ProcessorOptions::isolated());
    switchOnEveryUnit (processor);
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
} // namespace

BENCHMARK (BM_ChainEveryUnitOn)->Arg (32)->Arg (64)->Arg (128)->Arg (512);
} // namespace rigforge::bench
