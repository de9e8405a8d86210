#pragma once

// The cabinet stage's console lines: loading, resampling and convolution set-up report here.
// Normal lines go to standard output, errors to standard error, each ending with a newline and a
// flush so that they interleave sensibly with the rest of the program's output.

#include <string>

namespace rigforge
{
void cabinetConsoleLine (const std::string& line);
void cabinetErrorLine (const std::string& line);
} // namespace rigforge
