#include "engine/EqStage.h"

namespace rigforge
{
EqPlace EqStage::requestedPlace (const ChainParameters& params) noexcept
{
    return ChainParameters::isOn (params.eqPosition) ? EqPlace::beforeAmp : EqPlace::afterCabinet;
}

FourBandEq::Gains EqStage::gainsFrom (const ChainParameters& params) noexcept
{
    FourBandEq::Gains gains;
    gains.bandsDb = { params.eqLow, params.eqLowMid, params.eqHighMid, params.eqHigh };
    gains.masterDb = params.eqMaster;
    return gains;
}

void EqStage::prepare (double sampleRate, const ChainParameters& params)
{
    eq.prepare (sampleRate);
    fade.prepare (sampleRate, ChainParameters::isOn (params.eqOn));
    place = requestedPlace (params);
    moveCountdown = 0;
}

void EqStage::beginBlock (const BlockContext& context)
{
    const auto requested = requestedPlace (context.params);
    const bool switchedOn = ChainParameters::isOn (context.params.eqOn);

    if (moveCountdown < 1)
    {
        if (requested == place)
        {
            fade.setSwitch (switchedOn);
            return;
        }
        // A move starts: fade out where the EQ is now. At least one sample, so a move always ends.
        moveCountdown = std::max (1, (int) std::floor (kMoveMuteSeconds * context.integerSampleRate));
        fade.setSwitch (false);
        return;
    }

    const int remaining = moveCountdown;
    moveCountdown -= context.numSamples;
    if (context.numSamples < remaining)
    {
        fade.setSwitch (false);
        return;
    }

    // The muting period is over: the EQ settles wherever the player asks for it now, which is
    // its old place if the switch went back meanwhile.
    moveCountdown = 0;
    place = requested;
    fade.setSwitch (switchedOn);
}

void EqStage::processAt (EqPlace where, ChainBuffers& buffers, const BlockContext& context)
{
    if (where != place)
        return;
    jassert (buffers.holds (context.numSamples));
    const auto gains = gainsFrom (context.params);
    fade.run (buffers.mono.data(), buffers.scratch.data(), context.numSamples,
              [this, &gains] (float* samples, int n) { eq.process (samples, n, gains); });
}
} // namespace rigforge
