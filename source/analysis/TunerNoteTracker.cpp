#include "analysis/TunerNoteTracker.h"

#include <algorithm>
#include <cmath>

#include <juce_core/juce_core.h>

namespace rigforge
{
namespace
{
constexpr double kCentsKeep = 0.7;
constexpr double kConfidenceKeep = 0.65;
constexpr float kCentsLimit = 99.0f;
// The note goes at the 18th silent analysis in a row: when 17 were counted before it.
constexpr int kSilentAnalysesKept = 16;
} // namespace

void TunerNoteTracker::reset() noexcept
{
    heldNote = -1;
    smoothedCents = smoothedConfidence = 0.0;
    silentAnalyses = 0;
    current = {};
}

void TunerNoteTracker::onDetection (double frequency, double correlation) noexcept
{
    jassert (frequency > 0.0); // a pitch the analysis found
    silentAnalyses = 0;
    const double midi = 69.0 + 12.0 * std::log2 (frequency / 440.0);
    const int nearest = (int) std::lround (midi);
    double cents = (midi - nearest) * 100.0;

    // A far-off neighbour takes over the held note only on a clear correlation; until then the
    // deviation is shown from the held note.
    const bool farFromHeldNote = heldNote >= 0 && nearest != heldNote && std::abs (cents) > kHysteresisCents;
    if (farFromHeldNote && correlation < kNoteChangeCorrelation)
        cents = (midi - heldNote) * 100.0;
    else
        heldNote = nearest;

    smoothedCents = kCentsKeep * smoothedCents + (1.0 - kCentsKeep) * cents;
    smoothedConfidence = kConfidenceKeep * smoothedConfidence + (1.0 - kConfidenceKeep) * correlation;

    current.note = heldNote;
    current.noteValid = true;
    current.cents = std::clamp ((float) smoothedCents, -kCentsLimit, kCentsLimit);
    publishConfidence();
}

void TunerNoteTracker::onNoDetection (float blockLevelDb) noexcept
{
    smoothedConfidence *= kConfidenceKeep;

    if (blockLevelDb > kSilentBlockDb)
        silentAnalyses = 0;
    else if (silentAnalyses++ > kSilentAnalysesKept)
    {
        heldNote = -1;
        smoothedCents = 0.0;
        current.note = -1;
        current.cents = 0.0f;
        current.noteValid = false;
    }
    publishConfidence();
}

void TunerNoteTracker::publishConfidence() noexcept
{
    current.confidence = std::clamp ((float) smoothedConfidence, 0.0f, 1.0f);
}
} // namespace rigforge
