// The whole chain's real-time factor with every unit switched on, at 48 kHz, for the block sizes
// players use.

#include "ProcessorBenchmark.h"
#include "WholeRig.h"
#include "content/parameters/ParameterIds.h"

namespace rigforge::bench
{
namespace
{
/** The whole rig's settings with every unit on, plus a cabinet voice and the EQ's master level. */
void switchOnEveryUnitAndVoice (RigforgeAudioProcessor& processor)
{
    switchOnEveryUnit (processor);
    processor.setParameterValue (ParamIDs::cabVoice, 3.0f);
    processor.setParameterValue (ParamIDs::eqMaster, 1.0f);
}

void BM_ChainEveryUnitOn (benchmark::State& state)
{
    benchmarkProcessor (state, switchOnEveryUnitAndVoice);
}
} // namespace

BENCHMARK (BM_ChainEveryUnitOn)->Arg (32)->Arg (64)->Arg (128)->Arg (512);
} // namespace rigforge::bench
