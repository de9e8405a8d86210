// What a model slot's rate switch costs the audio thread: one converter switched to other rates
// (the slot switches two), after it has played long enough for its whole ring to be in use.

#include "BenchmarkSupport.h"
#include "cabinet/LanczosResampler.h"

namespace rigforge::bench
{
namespace
{
void BM_ConverterRateSwitch (benchmark::State& state)
{
    LanczosResampler converter (44100.0, 48000.0);
    const auto signal = guitarLikeSignal (300000, 44100.0);
    const std::vector<double> input (signal.begin(), signal.end());
    std::vector<double> output (512);
    for (size_t start = 0; start + 256 <= input.size(); start += 256)
    {
        converter.push (input.data() + start, 256);
        converter.pull (output.data(), (int) output.size());
        converter.rebase();
    }
    bool toModelRate = true;
    for (auto _ : state)
    {
        converter.setRates (toModelRate ? 48000.0 : 44100.0, toModelRate ? 44100.0 : 48000.0);
        toModelRate = ! toModelRate;
        benchmark::ClobberMemory();
    }
}
} // namespace

BENCHMARK (BM_ConverterRateSwitch)->Unit (benchmark::kMicrosecond);
} // namespace rigforge::bench
