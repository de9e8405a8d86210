#pragma once

// The tuner's read-outs from its analyses: the held note with its hysteresis, the smoothed
// cents and confidence, and the clearing of the note after a run of silent analyses.

namespace rigforge
{
/** What the tuner shows: the held note and its smoothed read-outs. */
struct TunerReading
{
    int note = -1; // MIDI note number, -1 for none
    float cents = 0.0f; // -99..99
    float confidence = 0.0f; // 0..1
    float levelDb = -120.0f; // RMS of the latest block's input
    bool noteValid = false;
};

class TunerNoteTracker
{
public:
    static constexpr double kHysteresisCents = 35.0;
    static constexpr double kNoteChangeCorrelation = 0.92;
    static constexpr float kSilentBlockDb = -72.0f;

    void reset() noexcept;

    /** An analysis found `frequency` with the correlation at its period. */
    void onDetection (double frequency, double correlation) noexcept;
    /** An analysis found nothing; `blockLevelDb` is the level of the block whose last sample
        ended the analysed window. */
    void onNoDetection (float blockLevelDb) noexcept;

    /** The read-outs (the level is left to the caller). */
    const TunerReading& reading() const noexcept { return current; }

private:
    void publishConfidence() noexcept;

    int heldNote = -1;
    double smoothedCents = 0.0, smoothedConfidence = 0.0;
    int silentAnalyses = 0;
    TunerReading current;
};
} // namespace rigforge
