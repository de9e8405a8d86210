#pragma once

// The cabinet model's measurements, published for the header bar each block while debug logging
// is on and the cabinet mode is the cabinet model: levels before and after each step, the trims
// in use and whether the model runs through the rate converters.

#include "dsp/ConsistentSnapshot.h"
#include "dsp/DecibelGain.h"

namespace rigforge
{
class CabNamTelemetry
{
public:
    /** One block's values, in dB except the resampling flag. */
    struct Values
    {
        float prePeakDb = kMeterFloorDb, preRmsDb = kMeterFloorDb;
        float inputTrimDb = kMeterFloorDb;
        float rawPeakDb = kMeterFloorDb, rawRmsDb = kMeterFloorDb;
        float cabTrimDb = kMeterFloorDb;
        float clampPeakDb = kMeterFloorDb, clampRmsDb = kMeterFloorDb;
        float postPeakDb = kMeterFloorDb, postRmsDb = kMeterFloorDb;
        bool resampling = false;
    };

    void publish (const Values& v) noexcept { values.publish (v); }

    /** The values of one block, never a mix of two. */
    Values read() const noexcept { return values.read(); }

private:
    ConsistentSnapshot<Values> values;
};
} // namespace rigforge
