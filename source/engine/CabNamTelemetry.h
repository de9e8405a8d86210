#pragma once

// The cabinet model's measurements, published for the header bar each block while debug logging
// is on and the cabinet mode is the cabinet model: levels before and after each step, the trims
// in use and whether the model runs through the rate converters.

#include <atomic>

#include "dsp/DecibelGain.h"

namespace rigforge
{
struct CabNamTelemetry
{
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

    std::atomic<float> prePeakDb { kMeterFloorDb }, preRmsDb { kMeterFloorDb };
    std::atomic<float> inputTrimDb { kMeterFloorDb };
    std::atomic<float> rawPeakDb { kMeterFloorDb }, rawRmsDb { kMeterFloorDb };
    std::atomic<float> cabTrimDb { kMeterFloorDb };
    std::atomic<float> clampPeakDb { kMeterFloorDb }, clampRmsDb { kMeterFloorDb };
    std::atomic<float> postPeakDb { kMeterFloorDb }, postRmsDb { kMeterFloorDb };
    std::atomic<int> resampling { 0 };

    void publish (const Values& v) noexcept
    {
        prePeakDb.exchange (v.prePeakDb);
        preRmsDb.exchange (v.preRmsDb);
        inputTrimDb.exchange (v.inputTrimDb);
        rawPeakDb.exchange (v.rawPeakDb);
        rawRmsDb.exchange (v.rawRmsDb);
        cabTrimDb.exchange (v.cabTrimDb);
        clampPeakDb.exchange (v.clampPeakDb);
        clampRmsDb.exchange (v.clampRmsDb);
        postPeakDb.exchange (v.postPeakDb);
        postRmsDb.exchange (v.postRmsDb);
        resampling.exchange (v.resampling ? 1 : 0);
    }

    Values read() const noexcept
    {
        return { prePeakDb.load(), preRmsDb.load(), inputTrimDb.load(), rawPeakDb.load(), rawRmsDb.load(),
                 cabTrimDb.load(), clampPeakDb.load(), clampRmsDb.load(), postPeakDb.load(), postRmsDb.load(),
                 resampling.load() != 0 };
    }
};
} // namespace rigforge
