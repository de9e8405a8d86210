// The main window's cost on the message thread: one 125 ms timer tick (value labels, tuner
// switch, ring meters, tooltips, cabinet mode) and one full repaint of the window into an image.

#include "BenchmarkSupport.h"
#include "engine/RigforgeAudioProcessor.h"
#include "ui/RigforgeAudioProcessorEditor.h"

namespace rigforge::bench
{
namespace
{
void BM_EditorTimerTick (benchmark::State& state)
{
    RigforgeAudioProcessor processor (ProcessorOptions::isolated());
    RigforgeAudioProcessorEditor editor (processor);
    editor.stopTimer();
    for (auto _ : state)
        editor.refresh();
}

void BM_EditorFullRepaint (benchmark::State& state)
{
    RigforgeAudioProcessor processor (ProcessorOptions::isolated());
    RigforgeAudioProcessorEditor editor (processor);
    editor.stopTimer();
    juce::Image image (juce::Image::ARGB, editor.getWidth(), editor.getHeight(), true);
    for (auto _ : state)
    {
        juce::Graphics g (image);
        editor.paintEntireComponent (g, true);
        benchmark::DoNotOptimize (image.getPixelAt (5, 5));
    }
}
} // namespace

BENCHMARK (BM_EditorTimerTick)->Unit (benchmark::kMicrosecond);
BENCHMARK (BM_EditorFullRepaint)->Unit (benchmark::kMicrosecond);
} // namespace rigforge::bench
