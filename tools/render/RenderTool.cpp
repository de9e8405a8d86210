/*
 * Holds the helpers the render commands share. A process-wide quiet flag decides whether status
 * lines reach standard error. An argument cursor hands out each option and then its value, front
 * to back. WAV reading and writing turn each failure status into a ToolError that names the file.
 * A command pulls options with next() and their values with valueFor or intValueFor, so a missing
 * or malformed value becomes a ToolError, which main prints before exiting with code 2.
 */
#include "RenderTool.h"

#include <atomic>
#include <charconv>
#include <iostream>

namespace rigforge::render
{
namespace
{
// Atomic, so a read in printStatus and a write in setQuiet never form a data race, whichever
// threads make them.
std::atomic<bool> quietTool { false };
}

void printStatus (const juce::String& line)
{
    if (! isQuiet())
        std::cerr << line << std::endl;
}

void setQuiet (bool quiet) noexcept { quietTool = quiet; }
bool isQuiet() noexcept { return quietTool; }

juce::String Arguments::next()
{
    // Running out of arguments becomes a ToolError here instead of a read from an empty vector;
    // valueFor and intValueFor both end up here.
    if (remaining.empty())
        throw ToolError ("missing argument");
    auto value = remaining.front();
    remaining.erase (remaining.begin());
    return value;
}

juce::String Arguments::valueFor (const juce::String& option)
{
    if (remaining.empty())
        throw ToolError (option.toStdString() + " needs a value");
    // An option is never a value: "--gear --service URL" lacks the gear, it does not search for
    // a gear called "--service".
    if (remaining.front().startsWith ("--"))
        throw ToolError (option.toStdString() + " needs a value, not the option \"" + remaining.front().toStdString() + "\"");
    return next();
}

int Arguments::intValueFor (const juce::String& option, int minimum, int maximum)
{
    // The whole text must be one whole number: "12-5" or "1e3" is refused, not read as 12 or 1.
    const auto text = valueFor (option).trim().toStdString();
    // Parsed as long long so that a value beyond int's range still parses and is then refused by
    // the range check rather than wrapping.
    long long value = 0;
    const auto [end, error] = std::from_chars (text.data(), text.data() + text.size(), value);
    // from_chars stops at the first character that is not a digit: for "12-5" it stops at index 2,
    // short of the end at 4, so the text is refused. "abc" gives invalid_argument, and "+5" is
    // refused because from_chars takes no leading plus.
    if (text.empty() || end != text.data() + text.size() || error == std::errc::invalid_argument)
        throw ToolError (option.toStdString() + " needs a whole number, got \"" + text + "\"");
    // A number too long even for long long sets result_out_of_range. For --block (1 to 65536), "0"
    // or "70000" is refused with the bounds in the message.
    if (error == std::errc::result_out_of_range || value < minimum || value > maximum)
        throw ToolError (option.toStdString() + " must be between " + std::to_string (minimum) + " and "
                         + std::to_string (maximum));
    // The range check has kept the value within int, so this cast cannot truncate.
    return (int) value;
}

juce::File fileArgument (const juce::String& path)
{
    // getChildFile returns an absolute path unchanged, so only relative paths are joined to the
    // working directory.
    return juce::File::getCurrentWorkingDirectory().getChildFile (path);
}

void throwUnknownOption (const juce::String& option)
{
    throw ToolError ("unknown option \"" + option.toStdString() + "\" (see --help)");
}

AudioData readWav (const juce::File& file)
{
    auto wav = readWavFile (file);
    const auto path = file.getFullPathName().toStdString();
    // The order of these checks picks the message: a four-channel file that is also too long is
    // reported for its channels.
    if (wav.status == WavFile::Status::missing)
        throw ToolError ("cannot open input file: " + path);
    if (wav.status == WavFile::Status::notWav)
        throw ToolError ("not a readable WAV file: " + path);
    if (wav.numChannels < 1 || wav.numChannels > 2)
        throw ToolError ("the input must be mono or stereo: " + path);
    if (wav.status == WavFile::Status::tooLong)
        throw ToolError ("the input is too long: " + path);
    return { std::move (wav.samples), wav.sampleRate };
}

void writeWav (const juce::File& file, const juce::AudioBuffer<float>& samples, double sampleRate)
{
    // Only formatRefused gets its own message; both other failures fall through to the general
    // write error below, as would any value not listed.
    switch (writeWavFile (file, samples, sampleRate))
    {
        case WavWriteResult::written: return;
        case WavWriteResult::formatRefused:
            throw ToolError ("cannot write a 32-bit float WAV file: " + file.getFullPathName().toStdString());
        case WavWriteResult::cannotCreate:
        case WavWriteResult::writeFailed: break;
    }
    throw ToolError ("cannot write output file: " + file.getFullPathName().toStdString());
}
} // namespace rigforge::render
