/*
 * Formats dB figures for the console debug lines and writes each line to both streams.
 */
#include "engine/DebugLines.h"

#include <cstdio>

namespace rigforge
{
juce::String formatDebugDecibels (float valueDb)
{
    // Non-negative values get a plus sign, e.g. 3.0 gives "+3.0 dB".
    return (valueDb >= 0.0f ? "+" : "") + juce::String (valueDb, 1) + " dB";
}

void writeDebugLine (const juce::String& line)
{
    const auto text = line.toStdString();
    std::fprintf (stderr, "%s\n", text.c_str());
    std::fflush (stderr);
    std::fprintf (stdout, "%s\n", text.c_str());
    std::fflush (stdout);
}
} // namespace rigforge
