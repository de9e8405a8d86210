#pragma once

// Before any training: is this recording a usable recording of the capture signal? Each problem a
// player can make (another rate, a recording cut short, the wrong file, clipping, a level far too
// low, gear that changed during the take) is found here and told in words that say what to do.

#include <optional>
#include <string>
#include <vector>

#include "training/CaptureAlignment.h"
#include "training/CaptureSignal.h"

namespace rigforge::training
{
/** The first channel of the player's recording. */
struct CaptureRecording
{
    double sampleRate = 0.0;
    std::vector<float> samples;
};

enum class PairProblem
{
    rateDiffers,
    tooShort,
    silent,
    tooQuiet,
    blipsNotFound,
    latencyOutOfRange,
    clips,
    gearChanged,
};

struct PairCheck
{
    /** The first problem found; none when the pair can be trained on. */
    std::optional<PairProblem> problem;
    /** What is wrong and what to do, for the player; empty when nothing is. */
    std::string message;
    /** Where the signal is in the recording (once the blips were found). */
    Alignment alignment;
    /** The error-to-signal ratio between the two recordings of the validation segment (once
        aligned): near 0 when the gear sounded the same at the start and at the end. */
    double validationEsr = 0.0;
};

/** The longest latency accepted, in seconds. */
inline constexpr double kMostLatencySeconds = 1.0;
/** A sample at or above this magnitude counts as clipped. */
inline constexpr float kClipLevel = 0.999f;
/** A recording whose peak stays below this (dBFS) holds nothing; below kTooQuietDb, too little. */
inline constexpr double kSilentDb = -80.0, kTooQuietDb = -45.0;
/** The largest validation difference that still counts as the same gear. */
inline constexpr double kMostValidationEsr = 0.02;

PairCheck checkCapturePair (const CaptureSignal& signal, const CaptureRecording& recording);
} // namespace rigforge::training
