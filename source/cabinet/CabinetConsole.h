#pragma once

// The cabinet stage's console lines: loading, resampling and convolution set-up report here.
// Normal lines go to standard output, errors to standard error, each ending with a newline and a
// flush so that they interleave sensibly with the rest of the program's output.

#include <string>

namespace rigforge
{
void cabinetConsoleLine (const std::string& line);
void cabinetErrorLine (const std::string& line);

/** Turns the normal lines off (or on again) for the whole process; error lines always print. A
    command-line tool that reports each load in one status line of its own turns them off: the
    stage also loads measuring copies and prepares again when the format changes, each with lines. */
void setCabinetConsoleLinesEnabled (bool enabled) noexcept;
} // namespace rigforge
