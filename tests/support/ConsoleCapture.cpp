/*
 * Captures standard output and standard error by pointing descriptors 1 and 2 at temporary files
 * from construction until finish, which restores the saved descriptors and reads the files back.
 * Both accessors and the destructor call finish, and the finished flag makes it run once, so
 * reading either stream ends capture of both.
 */
#include "support/ConsoleCapture.h"

#include <cstdio>
#include <cstdlib>
#include <fcntl.h>
#include <fstream>
#include <sstream>
#include <unistd.h>

namespace rigforge::test
{
namespace
{
std::string makeTemporaryFile (const char* stem)
{
    // mkstemp replaces the six X's with a unique suffix and creates the file; it is closed at once
    // because redirect reopens it by name.
    std::string pattern = std::string ("/tmp/") + stem + "-XXXXXX";
    const int fd = mkstemp (pattern.data());
    if (fd >= 0)
        close (fd);
    return pattern;
}

int redirect (int target, const std::string& path)
{
    // The duplicate keeps the original console descriptor alive so finish can put it back with
    // dup2.
    const int saved = dup (target);
    const int fd = open (path.c_str(), O_WRONLY | O_TRUNC);
    dup2 (fd, target);
    close (fd);
    return saved;
}

std::string readAndRemove (const std::string& path)
{
    std::ifstream in (path);
    std::stringstream text;
    text << in.rdbuf();
    std::remove (path.c_str());
    return text.str();
}
} // namespace

ConsoleCapture::ConsoleCapture()
    : outPath (makeTemporaryFile ("rigforge-stdout")), errPath (makeTemporaryFile ("rigforge-stderr"))
{
    // Text still buffered in stdio from before the capture is flushed now so it reaches the
    // console, not the files.
    std::fflush (stdout);
    std::fflush (stderr);
    savedOut = redirect (STDOUT_FILENO, outPath);
    savedErr = redirect (STDERR_FILENO, errPath);
}

ConsoleCapture::~ConsoleCapture() { finish(); }

void ConsoleCapture::finish()
{
    if (finished)
        return;
    finished = true;
    // Flushing before restoring sends text still buffered in stdio into the files instead of the
    // console.
    std::fflush (stdout);
    std::fflush (stderr);
    dup2 (savedOut, STDOUT_FILENO);
    dup2 (savedErr, STDERR_FILENO);
    close (savedOut);
    close (savedErr);
    outText = readAndRemove (outPath);
    errText = readAndRemove (errPath);
}

std::string ConsoleCapture::standardOutput()
{
    finish();
    return outText;
}

std::string ConsoleCapture::standardError()
{
    finish();
    return errText;
}
} // namespace rigforge::test
