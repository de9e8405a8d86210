#include "analysis/TunerDetector.h"

#include <algorithm>
#include <cmath>

#include <juce_core/juce_core.h>

#include "dsp/Decibels.h"

namespace rigforge
{
namespace
{
constexpr int kRingWindow = 2 * TunerPitchAnalysis::kWindowLength; // newest samples analysed, before decimation

// Quiet playing is raised by up to 16 dB so that a soft note still reaches the analysis.
constexpr float kBoostUpperDb = -56.0f;
constexpr float kBoostLowerDb = -78.0f;
constexpr float kMaxBoostDb = 16.0f;
constexpr float kGainRiseRate = 0.18f;
constexpr float kGainFallRate = 0.08f;

/** The analysed mono input; a non-finite sample counts as silence so it cannot spoil the ring. */
inline float monoSample (const float* left, const float* right, int i) noexcept
{
    const float x = right != nullptr ? 0.5f * (left[i] + right[i]) : left[i];
    return std::isfinite (x) ? x : 0.0f;
}

float levelDbOfSquares (double sumSquares, int count) noexcept
{
    if (count <= 0 || ! (sumSquares > 0.0))
        return TunerDetector::kLevelFloorDb;
    return std::max (TunerDetector::kLevelFloorDb, (float) meanSquareToDecibels (sumSquares / count));
}
} // namespace

void TunerDetector::prepare (double newSampleRate, int capacity)
{
    sampleRate = newSampleRate;
    hop = std::max (kMinimumHopLength, (int) std::floor (sampleRate / kAnalysesPerSecond));
    ring.assign ((size_t) std::max (kMinimumRingLength, 2 * capacity), 0.0f);
    window.assign ((size_t) TunerPitchAnalysis::kWindowLength, 0.0);
    reset();
}

void TunerDetector::reset() noexcept
{
    std::fill (ring.begin(), ring.end(), 0.0f);
    writeIndex = filled = hopCounter = 0;
    gain = 1.0f;
    tracker.reset();
    analysis.cancel();
    analysing = false;
    foundPitch = false;
    current = {};
}

bool TunerDetector::process (const float* left, const float* right, int numSamples) noexcept
{
    const int ringLength = (int) ring.size();
    jassert (ringLength > 0 && numSamples <= ringLength); // prepared, for blocks of up to the capacity
    jassert (left != nullptr || numSamples <= 0);
    if (numSamples <= 0 || left == nullptr || ringLength == 0 || numSamples > ringLength)
        return false;

    const float blockLevelDb = measureBlock (left, right, numSamples);
    current.levelDb = blockLevelDb;
    updateGain (blockLevelDb);
    writeBlock (left, right, numSamples);

    hopCounter += numSamples;
    const bool hopReached = hopCounter >= hop;
    if (hopReached)
        hopCounter %= hop;
    const bool wholeAnalysis = numSamples >= kShortestBlockForWholeAnalysis;

    // An analysis still in progress when the next one is due ends now, so none is lost. The new
    // one then only starts in this block and ends in a later one: a block never does more than
    // about one analysis's work, nor publishes more than one reading.
    const bool published = analysing && advanceAnalysis (hopReached || wholeAnalysis, blockLevelDb);

    if (! hopReached || ! (sampleRate > 0.0) || filled < kRingWindow)
        return published;

    gatherWindow();
    analysis.start (window.data(), sampleRate / 2.0);
    analysing = true;
    analysedLevelDb = blockLevelDb;
    if (! published && (analysis.finished() || wholeAnalysis))
        return advanceAnalysis (true, blockLevelDb);
    return published;
}

bool TunerDetector::finishAnalysis() noexcept
{
    return analysing && advanceAnalysis (true, current.levelDb);
}

bool TunerDetector::advanceAnalysis (bool toTheEnd, float blockLevelDb) noexcept
{
    do
        analysis.runNextStage();
    while (toTheEnd && ! analysis.finished());
    if (! analysis.finished())
        return false;
    publishAnalysis (blockLevelDb);
    return true;
}

void TunerDetector::publishAnalysis (float blockLevelDb) noexcept
{
    analysing = false;
    const auto pitch = analysis.result();
    foundPitch = pitch.found;
    if (pitch.found)
        tracker.onDetection (pitch.frequency, pitch.correlation);
    else
        tracker.onNoDetection (analysedLevelDb);

    current = tracker.reading();
    current.levelDb = blockLevelDb;
}

float TunerDetector::measureBlock (const float* left, const float* right, int numSamples) noexcept
{
    double sumSquares = 0.0;
    for (int i = 0; i < numSamples; ++i)
    {
        const float x = monoSample (left, right, i);
        sumSquares += (double) x * x;
    }
    return levelDbOfSquares (sumSquares, numSamples);
}

void TunerDetector::writeBlock (const float* left, const float* right, int numSamples) noexcept
{
    const int ringLength = (int) ring.size();
    for (int i = 0; i < numSamples; ++i)
    {
        ring[(size_t) writeIndex] = monoSample (left, right, i) * gain;
        if (++writeIndex == ringLength)
            writeIndex = 0;
    }
    filled = std::min (filled + numSamples, ringLength);
}

void TunerDetector::updateGain (float blockLevelDb) noexcept
{
    float target = 1.0f;
    if (blockLevelDb > kBoostLowerDb && blockLevelDb < kBoostUpperDb)
        target = decibelsToLinear (std::min (kMaxBoostDb, kBoostUpperDb - blockLevelDb));
    gain += (target - gain) * (target > gain ? kGainRiseRate : kGainFallRate);
}

void TunerDetector::gatherWindow() noexcept
{
    const int ringLength = (int) ring.size();
    int index = writeIndex - kRingWindow;
    if (index < 0)
        index += ringLength;
    for (auto& sample : window)
    {
        sample = ring[(size_t) index];
        index += 2;
        if (index >= ringLength)
            index -= ringLength;
    }
}
} // namespace rigforge
