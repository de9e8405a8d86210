#pragma once

// Shared pieces of rigforge-render's commands: argument reading, WAV input and output, and the
// error that ends a command with exit code 2.

#include <stdexcept>
#include <vector>

#include "platform/WavFiles.h"

namespace rigforge::render
{
inline constexpr int kDefaultBlockSize = 128;
inline constexpr int kMaximumBlockSize = 65536;

/** A usage or load error: printed, then the tool exits with code 2. */
struct ToolError : std::runtime_error
{
    using std::runtime_error::runtime_error;
};

/** A failure whose status line the command has already printed: the tool exits with code 2
    without printing it a second time. */
struct ShownFailure : ToolError
{
    using ToolError::ToolError;
};

/** Writes a status line (a load, a download, a summary) to standard error, unless the tool
    runs with --quiet. Standard output is kept for what a script reads. */
void printStatus (const juce::String& line);
/** --quiet: status lines are left out; errors still print. */
void setQuiet (bool quiet) noexcept;
bool isQuiet() noexcept;

/** The command's arguments, consumed front to back. */
class Arguments
{
public:
    explicit Arguments (std::vector<juce::String> args) : remaining (std::move (args)) {}

    bool empty() const noexcept { return remaining.empty(); }
    const juce::String& peek() const { return remaining.front(); }
    juce::String next();
    /** The value after an option such as "--in"; a missing value is a ToolError. */
    juce::String valueFor (const juce::String& option);
    int intValueFor (const juce::String& option, int minimum, int maximum);

private:
    std::vector<juce::String> remaining;
};

struct AudioData
{
    juce::AudioBuffer<float> samples;
    double sampleRate = 48000.0;
};

/** A mono or stereo WAV file; anything else is a ToolError naming the file. */
AudioData readWav (const juce::File& file);
/** Writes 32-bit float samples; replaces the file. */
void writeWav (const juce::File& file, const juce::AudioBuffer<float>& samples, double sampleRate);

/** A path given on the command line, relative to the working directory. */
juce::File fileArgument (const juce::String& path);

[[noreturn]] void throwUnknownOption (const juce::String& option);

/** Takes the options the rendering commands share: --in, --out (for commands that write a file)
    and --block. Returns false for any other option. */
template <typename Options>
bool takeCommonOption (const juce::String& option, Arguments& args, Options& options)
{
    if (option == "--in")
        options.input = fileArgument (args.valueFor (option));
    else if (option == "--block")
        options.blockSize = args.intValueFor (option, 1, kMaximumBlockSize);
    else if constexpr (requires { options.output; })
    {
        if (option != "--out")
            return false;
        options.output = fileArgument (args.valueFor (option));
    }
    else
        return false;
    return true;
}
} // namespace rigforge::render
