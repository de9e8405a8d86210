// The whole chain's real-time factor at 48 kHz for the block sizes players use, with the
// parameters at their defaults.

#include "ProcessorBenchmark.h"

namespace rigforge::bench
{
namespace
{
void BM_ChainDefaults (benchmark::State& state)
{
    benchmarkProcessor (state, [] (RigforgeAudioProcessor&) {});
}
} // namespace

BENCHMARK (BM_ChainDefaults)->Arg (32)->Arg (64)->Arg (128)->Arg (512);
} // namespace rigforge::bench
