// rigforge-capture: capture a player's own amplifier or pedal. `signal` writes the capture signal
// that the player plays through the gear and records. Exit code 2 for usage and write errors.

#include <iostream>
#include <string>
#include <vector>

#include "CaptureCommands.h"
#include "platform/WavFiles.h"
#include "training/CaptureSignal.h"

namespace rigforge::capture
{
namespace
{
// Bit depth handed to writeWavFile. The summary line printed after writing spells out "24-bit" on
// its own, so a change here also needs that text changed.
constexpr int kSignalBits = 24;

void printHelp()
{
    std::cout << "rigforge-capture: capture your own amplifier or pedal as a model.\n"
                 "rigforge-capture --help prints this; rigforge-capture --version prints the version.\n\n"
                 "rigforge-capture signal --out capture.wav [--rate 44100|48000]\n"
                 "  Writes the capture signal (mono, 24-bit, about three minutes; default rate 48000):\n"
                 "  play it through the gear and record what comes out at the same rate. Its sections\n"
                 "  (silence, blips, validation-a, sweeps, noise, notes, chords, palm-mutes,\n"
                 "  validation-b, tail) are printed with their times.\n\n"
                 "rigforge-capture train --input capture.wav --recorded amp.wav --out \"My Amp.nam\"\n"
                 "    [--size nano|feather|lite|standard] [--name TEXT] [--gear-type amp|pedal|amp-cab|full-rig]\n"
                 "    [--minutes M | --epochs N] [--threads N] [--seed S] [--report report.png]\n"
                 "  Checks the recording (exit 2 with what to do when it cannot be used), removes its\n"
                 "  latency, trains a WaveNet of the chosen size (default standard) on every core for\n"
                 "  M minutes (default 20) or N epochs, and writes the model. Ctrl-C stops early and\n"
                 "  still writes the best model so far. The validation ESR is printed last.\n";
}
} // namespace

// Options may come in any order, and a repeated option keeps its last value. Every failure is
// thrown as a UsageError, which main turns into exit code 2. On success the WAV is written, its
// length and rate are printed, and then each section is printed, all to standard error.
int runSignal (std::vector<juce::String> args)
{
    juce::String out;
    // Used when --rate is absent.
    double rate = 48000.0;
    for (std::size_t i = 0; i < args.size(); ++i)
    {
        if (args[i] == "--out")
            out = valueAfter ("signal", args, i);
        else if (args[i] == "--rate")
        {
            const auto text = valueAfter ("signal", args, i);
            rate = text.getDoubleValue();
            // The digits-only test rejects forms such as "48000.0", "+48000" or "4.8e4", even
            // though getDoubleValue would read them as an accepted rate. isCaptureRate then
            // decides which whole numbers pass.
            if (! text.containsOnly ("0123456789") || ! training::isCaptureRate (rate))
                throw UsageError ("signal: --rate takes 44100 or 48000, not \"" + text.toStdString() + "\"");
        }
        else
            throw UsageError ("signal: unknown option \"" + args[i].toStdString() + "\" (see --help)");
    }
    if (out.isEmpty())
        throw UsageError ("signal: --out is required");

    const auto signal = training::makeCaptureSignal (rate);
    // A single channel as long as the signal; the WAV is mono.
    juce::AudioBuffer<float> buffer (1, (int) signal.samples.size());
    std::copy (signal.samples.begin(), signal.samples.end(), buffer.getWritePointer (0));
    // A relative --out resolves against the working directory, and JUCE uses an absolute path as
    // it stands.
    const auto file = juce::File::getCurrentWorkingDirectory().getChildFile (out);
    if (writeWavFile (file, buffer, rate, kSignalBits) != WavWriteResult::written)
        throw UsageError ("signal: cannot write " + file.getFullPathName().toStdString());
    // The length is shown to one decimal: for example, 8,640,000 samples at 48000 Hz prints "180.0
    // s".
    std::cerr << "Capture signal: " << file.getFullPathName() << " (" << juce::String ((double) signal.samples.size() / rate, 1)
              << " s at " << (int) rate << " Hz, mono, 24-bit)\n";
    // Sample positions become seconds with three decimals: a section starting at sample 96000 at
    // 48000 Hz prints "2.000 s". Each name is padded to 13 characters so the times line up in a
    // column.
    for (const auto& section : signal.sections)
        std::cerr << "  " << juce::String (section.name).paddedRight (' ', 13) << juce::String ((double) section.start / rate, 3)
                  << " s to " << juce::String ((double) section.end() / rate, 3) << " s\n";
    return 0;
}
} // namespace rigforge::capture

// The arguments after the program name become UTF-8 JUCE strings, and the first one picks the
// command. Only UsageError is caught here; any other exception leaves main uncaught.
int main (int argc, char* argv[])
{
    std::vector<juce::String> args;
    for (int i = 1; i < argc; ++i)
        args.emplace_back (juce::CharPointer_UTF8 (argv[i]));
    using namespace rigforge::capture;
    try
    {
        // Running with no arguments prints the help but exits 2 as a usage error, while an
        // explicit --help or -h exits 0.
        if (args.empty() || args.front() == "--help" || args.front() == "-h")
        {
            rigforge::capture::printHelp();
            return args.empty() ? 2 : 0;
        }
        // --version counts only on its own; "--version x" falls through to the unknown-command
        // error.
        if (args.size() == 1 && args.front() == "--version")
        {
            std::cout << "rigforge-capture " << JucePlugin_VersionString << "\n";
            return 0;
        }
        // Each subcommand gets the arguments without its command word.
        if (args.front() == "signal")
            return runSignal ({ args.begin() + 1, args.end() });
        if (args.front() == "train")
            return runTrain ({ args.begin() + 1, args.end() });
        throw UsageError ("unknown command \"" + args.front().toStdString() + "\" (see --help)");
    }
    catch (const UsageError& error)
    {
        std::cerr << "rigforge-capture: " << error.what() << "\n";
        return 2;
    }
}
