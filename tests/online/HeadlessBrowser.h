#pragma once

// Headless Chromium as the system browser for one test. JUCE opens pages on Linux by running
// "xdg-open URL" through the shell, so an xdg-open script placed first on PATH starts chromium in
// the background instead. Every process it started is killed when the object goes, even when the
// test fails: chromium runs in its own process group, and anything left with the test's private
// profile folder on its command line is killed too.

#include <csignal>
#include <string>

#include <juce_core/juce_core.h>

#include "support/TemporaryFolder.h"

namespace rigforge::test
{
class HeadlessBrowser
{
public:
    /** The chromium executable on PATH; empty when it is not installed. */
    static juce::String findChromium()
    {
        for (const auto& folder : juce::StringArray::fromTokens (juce::SystemStats::getEnvironmentVariable ("PATH", {}), ":", ""))
        {
            const auto candidate = juce::File (folder).getChildFile ("chromium");
            if (folder.isNotEmpty() && candidate.existsAsFile())
                return candidate.getFullPathName();
        }
        return {};
    }

    explicit HeadlessBrowser (const juce::String& chromium)
        : originalPath (juce::SystemStats::getEnvironmentVariable ("PATH", {}))
    {
        const auto script = folder.file ("bin/xdg-open");
        script.getParentDirectory().createDirectory();
        // Plain line ends: a CR after "#!/bin/sh" would name an interpreter that does not exist.
        script.replaceWithText (
            "#!/bin/sh\n"
            "# The system browser for a test: headless chromium in its own process group.\n"
            "dir='" + folder.path().getFullPathName() + "'\n"
            "setsid '" + chromium + "' --headless=new --no-sandbox --disable-gpu --no-first-run \\\n"
            "  --user-data-dir=\"$dir/profile\" --dump-dom \"$1\" > \"$dir/dom.html\" 2> \"$dir/chromium.log\" < /dev/null &\n"
            "echo $! >> \"$dir/pids\"\n"
            "echo \"$1\" >> \"$dir/opened\"\n",
            false, false, "\n");
        script.setExecutePermission (true);
        setenv ("PATH", (folder.file ("bin").getFullPathName() + ":" + originalPath).toRawUTF8(), 1);
    }

    ~HeadlessBrowser()
    {
        setenv ("PATH", originalPath.toRawUTF8(), 1);
        for (const auto& pid : juce::StringArray::fromLines (folder.file ("pids").loadFileAsString()))
            if (pid.getIntValue() > 0)
                ::kill (-pid.getIntValue(), SIGKILL);
        killProcessesUsingProfile();
    }

    /** The pages the browser was asked to open. */
    juce::StringArray openedPages() const
    {
        auto lines = juce::StringArray::fromLines (folder.file ("opened").loadFileAsString());
        lines.removeEmptyStrings();
        return lines;
    }

    /** What chromium printed of the last page it showed. */
    juce::String finalPage() const { return folder.file ("dom.html").loadFileAsString(); }

private:
    void killProcessesUsingProfile() const
    {
        const auto profile = folder.file ("profile").getFullPathName();
        for (const auto& entry : juce::File ("/proc").findChildFiles (juce::File::findDirectories, false))
        {
            const int pid = entry.getFileName().getIntValue();
            if (pid <= 0)
                continue;
            juce::MemoryBlock commandLine;
            if (! entry.getChildFile ("cmdline").loadFileAsData (commandLine))
                continue;
            // The arguments are separated by NULs.
            std::string arguments (static_cast<const char*> (commandLine.getData()), commandLine.getSize());
            if (arguments.find (profile.toStdString()) != std::string::npos)
                ::kill (pid, SIGKILL);
        }
    }

    TemporaryFolder folder;
    juce::String originalPath;
};
} // namespace rigforge::test
