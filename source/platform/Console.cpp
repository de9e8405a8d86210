/*
 * Writes one debug line to standard error and then standard output, flushing each stream straight
 * after.
 */
#include "platform/Console.h"

#include <cstdio>

namespace rigforge
{
void writeDebugLine (const juce::String& line)
{
    const auto text = line.toStdString();
    std::fprintf (stderr, "%s\n", text.c_str());
    std::fflush (stderr);
    std::fprintf (stdout, "%s\n", text.c_str());
    std::fflush (stdout);
}
} // namespace rigforge
