#pragma once

// The four-band EQ, which runs before the amplifier or after the cabinet; moving it fades it out,
// waits at least 12 ms and fades it in at the new place.

#include "effects/FourBandEq.h"
#include "dsp/BypassFade.h"
#include "engine/ChainBlock.h"

namespace rigforge
{
enum class EqPlace
{
    afterCabinet = 0,
    beforeAmp = 1,
};

class EqStage
{
public:
    /** How long a move keeps the EQ muted before it appears at its new place. */
    static constexpr double kMoveMuteSeconds = 0.012;

    void prepare (double sampleRate, const ChainParameters& params);

    /** Decides, at the start of a block, where the EQ runs and its fade target. */
    void beginBlock (const BlockContext& context);

    /** Runs the EQ on the mono signal if it sits at `place` in this block. */
    void processAt (EqPlace place, ChainBuffers& buffers, const BlockContext& context);

    EqPlace currentPlace() const noexcept { return place; }
    bool isMovePending() const noexcept { return moveCountdown >= 1; }

private:
    static EqPlace requestedPlace (const ChainParameters& params) noexcept;
    static FourBandEq::Gains gainsFrom (const ChainParameters& params) noexcept;

    FourBandEq eq;
    BypassFade fade;
    EqPlace place = EqPlace::afterCabinet;
    int moveCountdown = 0;
};
} // namespace rigforge
