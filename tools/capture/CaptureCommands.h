#pragma once

// The commands of rigforge-capture and what they share: a usage error (exit code 2, like every
// refusal that writes nothing) and reading an option's value.

#include <stdexcept>
#include <vector>

#include <juce_core/juce_core.h>

namespace rigforge::capture
{
struct UsageError : std::runtime_error
{
    using std::runtime_error::runtime_error;
};

/** The argument after option i (advancing i); a UsageError naming the command when there is none. */
inline juce::String valueAfter (const char* command, const std::vector<juce::String>& args, std::size_t& i)
{
    if (i + 1 >= args.size())
        throw UsageError (std::string (command) + ": " + args[i].toStdString() + " needs a value");
    return args[++i];
}

int runSignal (std::vector<juce::String> args);
int runTrain (std::vector<juce::String> args);
} // namespace rigforge::capture
