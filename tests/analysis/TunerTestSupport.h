#pragma once

// Helpers for the tuner tests: note frequencies from their definition and a detector run that
// records every analysis moment.

#include <cmath>
#include <vector>

#include "analysis/TunerDetector.h"

namespace rigforge::test
{
/** Equal temperament at A4 = 440 Hz, offset by `cents`. */
inline double noteFrequency (int midiNote, double cents = 0.0)
{
    return 440.0 * std::pow (2.0, (midiNote - 69 + cents / 100.0) / 12.0);
}

struct TimedReading
{
    double seconds = 0.0;
    TunerReading reading;
    bool found = false; // the analysis found a pitch
};

/** Feeds `signal` to a freshly prepared detector in blocks and returns the reading after every
    analysis, stamped with the time at the end of its block. */
inline std::vector<TimedReading> runDetector (const std::vector<float>& signal, double sampleRate, int blockSize = 256)
{
    TunerDetector detector;
    detector.prepare (sampleRate, blockSize);
    std::vector<TimedReading> readings;
    for (int start = 0; start < (int) signal.size(); start += blockSize)
    {
        const int n = std::min (blockSize, (int) signal.size() - start);
        if (detector.process (signal.data() + start, nullptr, n))
            readings.push_back ({ (start + n) / sampleRate, detector.reading(), detector.lastAnalysisFoundPitch() });
    }
    return readings;
}
} // namespace rigforge::test
