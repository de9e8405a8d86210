// The whole rig as a player runs it (every unit on, the standard WaveNet, a one-second impulse
// response): real-time factors at the block sizes players use, on a 48 kHz device (the model's
// own rate) and on a 44.1 kHz device (the model converted).

#include "ProcessorBenchmark.h"
#include "WholeRig.h"

namespace rigforge::bench
{
namespace
{
void wholeRig (benchmark::State& state, double deviceRate)
{
    const int blockSize = (int) state.range (0);
    auto rig = makeWholeRig (deviceRate, blockSize, false);
    if (rig.error.isNotEmpty())
    {
        state.SkipWithError (rig.error.toRawUTF8());
        return;
    }
    runProcessorBlocks (state, *rig.processor, blockSize, deviceRate);
}

void applyBlockSizes (benchmark::internal::Benchmark* benchmark)
{
    for (const int blockSize : { 32, 64, 128, 512 })
        benchmark->Arg (blockSize);
    benchmark->Unit (benchmark::kMicrosecond);
}
} // namespace

BENCHMARK_CAPTURE (wholeRig, device_48k, 48000.0)->Apply (applyBlockSizes);
BENCHMARK_CAPTURE (wholeRig, device_44k1_converted, 44100.0)->Apply (applyBlockSizes);
} // namespace rigforge::bench
