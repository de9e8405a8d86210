// The whole chain's real-time factor with every unit switched on, at 48 kHz, for the block sizes
// players use.

#include "ProcessorBenchmark.h"
#include "content/parameters/ParameterIds.h"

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
    benchmarkProcessor (state, switchOnEveryUnit);
}
} // namespace

BENCHMARK (BM_ChainEveryUnitOn)->Arg (32)->Arg (64)->Arg (128)->Arg (512);
} // namespace rigforge::bench
