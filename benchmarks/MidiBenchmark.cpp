// What MIDI costs the audio thread, at 48 kHz: the first factory scene played without MIDI
// (second argument 0), and the same rig with a Control Change in every block (bound to input and
// output, so two parameters move each block) and a Program Change re-selecting the scene every
// 64th block (second argument 1).

#include "ProcessorBenchmark.h"

namespace rigforge::bench
{
namespace
{
void BM_ChainWithMidi (benchmark::State& state)
{
    const int blockSize = (int) state.range (0);
    const bool withMidi = state.range (1) != 0;
    RigforgeAudioProcessor processor (ProcessorOptions::isolated());
    processor.setScenePreset (1);
    for (int run = 0; run < 6; ++run)
        processor.runSceneWatchers();
    processor.bindMidiCc (1, *MidiTarget::fromName ("input"));
    processor.bindMidiCc (1, *MidiTarget::fromName ("output"));
    processor.prepareToPlay (kBenchSampleRate, blockSize);

    const auto signal = guitarLikeSignal ((int) kBenchSampleRate * 4, kBenchSampleRate);
    BlockRunner runner (processor, blockSize);
    int block = 0;
    timeBlockLoop (state, signal, blockSize, kBenchSampleRate, [&] (const float* input, int n) {
        if (withMidi)
        {
            // Around the middle of both ranges, so the level stays that of a played rig.
            runner.nextBlockMidi().addEvent (juce::MidiMessage::controllerEvent (1, 1, 60 + block % 8), 0);
            if (block % 64 == 0)
                runner.nextBlockMidi().addEvent (juce::MidiMessage::programChange (1, 0), 0);
        }
        ++block;
        benchmark::DoNotOptimize (runner.playBlock (input, n).getReadPointer (0));
    });
}
} // namespace

BENCHMARK (BM_ChainWithMidi)->Args ({ 64, 0 })->Args ({ 64, 1 })->Args ({ 512, 0 })->Args ({ 512, 1 });
} // namespace rigforge::bench
