/*
 * Holds the fixed Match Level status texts and the helpers that clamp a trim to plus or minus
 * SceneTrims::kTrimLimitDb and format it with a sign, fixed decimals and a limit note.
 * LevelMatcher uses them for its reports.
 */
#pragma once

// The status messages of "Match Level", shared by the window's operations and the audio
// thread's capture.

#include <cmath>

#include <juce_core/juce_core.h>

#include "content/scenes/SceneTrims.h"

namespace rigforge::levelmatch
{
// A trim within 0.01 dB of the limit counts as at it; LevelMatcher also treats a match within this
// of zero as nothing to save.
inline constexpr float kLimitToleranceDb = 0.01f;

inline const char* const kSelectSceneFirst = "Match Level: select a scene first";
inline const char* const kCaptureInProgress = "Match Level: capture already in progress";
inline const char* const kWaitingForTarget = "Match Level: waiting for target signal...";
inline const char* const kWaitingForReference = "Match Level: waiting for reference signal...";
inline const char* const kWaitForCapture = "Match Level: wait for capture to finish";
inline const char* const kNothingToSave = "Match Level: nothing to save";
inline const char* const kResetSceneMatch = "Match Level: reset scene match to +0.0 dB";
inline const char* const kClearedAllMatches = "Match Level: cleared all scene matches";
inline const char* const kCaptureCancelled = "Match Level: capture cancelled, scene changed";
inline const char* const kCapturingReference = "Match Level: capturing reference...";
inline const char* const kCapturingTarget = "Match Level: capturing target...";
inline const char* const kNoPlayingCaptured = "Match Level: no active playing captured";
inline const char* const kReferenceMissing = "Match Level: reference missing";

inline float clampTrim (float dB) noexcept { return juce::jlimit (-SceneTrims::kTrimLimitDb, SceneTrims::kTrimLimitDb, dB); }

// It works on the magnitude, so values near either the negative or the positive limit get the
// note.
inline bool isAtLimit (float dB) noexcept { return std::abs (std::abs (dB) - SceneTrims::kTrimLimitDb) <= kLimitToleranceDb; }

/** "+1.25 dB" style: a plus sign for zero and above, fixed decimals, and the limit note. */
inline juce::String signedTrimText (float dB, int decimals)
{
    // Example: 1.25 with 2 decimals gives "+1.25 dB", and -0.5 with 1 decimal gives "-0.5 dB"; the
    // plus is added by hand because a negative value already prints its own sign.
    return (dB >= 0.0f ? "+" : "") + juce::String (dB, decimals) + " dB" + (isAtLimit (dB) ? " (limit reached)" : "");
}

// Matches are shown with two decimals and saved trims with one.
inline juce::String matchMessage (float matchDb) { return "Match Level: match " + signedTrimText (matchDb, 2); }

inline juce::String savedMessage (float sceneTrimDb) { return "Match Level: saved scene output " + signedTrimText (sceneTrimDb, 1); }

inline juce::String referenceSetMessage (float levelDb) { return "Match Level: reference set (" + juce::String (levelDb, 1) + " dB)"; }
} // namespace rigforge::levelmatch
