#pragma once

// Runs the real rigforge-render (or rigforge-capture) binary, as players and scripts do, and
// collects what it printed.

#include <string>

#include <juce_core/juce_core.h>

namespace rigforge::test
{
struct ToolRun
{
    int exitCode = -1;
    std::string output; // standard output, and standard error unless left out
};

inline ToolRun runTool (const char* program, const juce::StringArray& arguments, bool withStandardError = true)
{
    juce::StringArray command { program };
    command.addArray (arguments);
    juce::ChildProcess tool;
    const int streams = juce::ChildProcess::wantStdOut | (withStandardError ? juce::ChildProcess::wantStdErr : 0);
    ToolRun run;
    if (! tool.start (command, streams))
    {
        run.output = ("could not start " + juce::String (program)).toStdString();
        return run;
    }
    run.output = tool.readAllProcessOutput().toStdString();
    tool.waitForProcessToFinish (120000);
    run.exitCode = (int) tool.getExitCode();
    return run;
}

inline ToolRun runRenderTool (const juce::StringArray& arguments, bool withStandardError = true)
{
    return runTool (RIGFORGE_RENDER_PATH, arguments, withStandardError);
}

#ifdef RIGFORGE_CAPTURE_PATH
inline ToolRun runCaptureTool (const juce::StringArray& arguments, bool withStandardError = true)
{
    return runTool (RIGFORGE_CAPTURE_PATH, arguments, withStandardError);
}
#endif
} // namespace rigforge::test
