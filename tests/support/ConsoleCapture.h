#pragma once

// Captures what the process writes to standard output and standard error while in scope, so
// tests can check the console lines the rig writes.

#include <string>

namespace rigforge::test
{
class ConsoleCapture
{
public:
    ConsoleCapture();
    ~ConsoleCapture();

    /** Stops capturing (idempotent) and returns what was written to standard output. */
    std::string standardOutput();
    /** Stops capturing (idempotent) and returns what was written to standard error. */
    std::string standardError();

private:
    void finish();

    int savedOut = -1, savedErr = -1;
    std::string outPath, errPath, outText, errText;
    bool finished = false;
};
} // namespace rigforge::test
