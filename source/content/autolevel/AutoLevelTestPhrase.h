#pragma once

// The fixed guitar phrase that auto-level renders through a model: four strummed chords and three
// single notes, about 2.84 s long.

#include <array>
#include <vector>

namespace rigforge::autolevel
{
struct PhraseNote
{
    double onsetSeconds;
    double durationSeconds;
    double frequencyHz;
    double amplitude;
};

inline constexpr std::array<PhraseNote, 22> kTestPhrase { {
    // E major, five strings strummed 10 ms apart
    { 0.1, 0.34, 82.41, 0.17 },
    { 0.11, 0.34, 123.47, 0.17 },
    { 0.12, 0.34, 164.81, 0.17 },
    { 0.13, 0.34, 207.65, 0.17 },
    { 0.14, 0.34, 246.94, 0.17 },
    // A chord, 11 ms apart
    { 0.62, 0.32, 110.0, 0.21 },
    { 0.631, 0.32, 164.81, 0.21 },
    { 0.642, 0.32, 220.0, 0.21 },
    { 0.653, 0.32, 277.18, 0.21 },
    { 0.664, 0.32, 329.63, 0.21 },
    // D chord, 12 ms apart
    { 1.15, 0.36, 73.42, 0.15 },
    { 1.162, 0.36, 110.0, 0.15 },
    { 1.174, 0.36, 146.83, 0.15 },
    { 1.186, 0.36, 185.0, 0.15 },
    { 1.198, 0.36, 220.0, 0.15 },
    // G chord, four strings
    { 1.72, 0.3, 98.0, 0.19 },
    { 1.732, 0.3, 146.83, 0.19 },
    { 1.744, 0.3, 196.0, 0.19 },
    { 1.756, 0.3, 246.94, 0.19 },
    // three single notes
    { 2.2, 0.26, 329.63, 0.12 },
    { 2.34, 0.24, 246.94, 0.14 },
    { 2.48, 0.28, 196.0, 0.16 },
} };

/** The phrase's length in samples at `sampleRate`: the last note's end plus 80 ms, at least 1. */
int testPhraseLength (double sampleRate);

/** The phrase at `sampleRate`, overlapping notes summed, clamped to ±0.92. */
std::vector<double> renderTestPhrase (double sampleRate);
} // namespace rigforge::autolevel
