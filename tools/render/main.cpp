// rigforge-render: offline rendering of the whole rig, or of one stage, over WAV files.
// Players use it to re-amp recorded DI tracks; the tests use it too. Exit code 2 for usage and
// load errors.

#include <algorithm>
#include <iostream>

#include "AutoLevelCommand.h"
#include "ChainCommand.h"
#include "IrCommand.h"
#include "LibraryCommand.h"
#include "ModelCommand.h"
#include "ParameterSettings.h"
#include "RenderTool.h"
#include "SnapshotCommand.h"
#include "TunerCommand.h"
#include "cabinet/CabinetConsole.h"
#include "nam/isa/InstructionSet.h"

using namespace rigforge::render;

namespace
{
struct Command
{
    const char* name;
    int (*run) (Arguments);
    juce::String (*help)();
};

// Subcommands; anything else runs the whole rig.
const Command subcommands[] = {
    { "chain", runChainCommand, chainCommandHelp },
    { "ir", runIrCommand, irCommandHelp },
    { "model", runModelCommand, modelCommandHelp },
    { "tuner", runTunerCommand, tunerCommandHelp },
    { "autolevel", runAutoLevelCommand, autoLevelCommandHelp },
    { "snapshot", runSnapshotCommand, snapshotCommandHelp },
    { "library", runLibraryCommand, libraryCommandHelp },
};

void printHelp()
{
    std::cout << "rigforge-render: run Rigforge offline over WAV files.\n"
                 "rigforge-render --help prints this; rigforge-render --version prints the version.\n\n"
              << chainCommandHelp();
    std::cout << "\nAny command also takes --isa baseline|avx2|avx512|auto: the instruction-set level of the\n"
                 "model engine's and the convolution's kernels (default auto, the best this CPU runs), and\n"
                 "--quiet: no status lines, only errors. Status lines go to standard error; standard output\n"
                 "carries only what a command prints for scripts (JSON, tuner and auto-level lines).\n";
    for (const auto& command : subcommands)
        if (juce::String (command.name) != "chain")
            std::cout << "\n" << command.help();
    RigforgeAudioProcessor processor (rigforge::ProcessorOptions::isolated());
    std::cout << "\nParameters for --set (ID, range and unit, default; where the window shows it). Levels are\n"
                 "in dB; a knob's 0 to 1 is its travel from fully left to fully right; switches are 0 or 1:\n"
              << describeSettableIds (processor) << "\n";
}

/** Takes "--isa LEVEL" out of the arguments and sets the kernels' level before anything is built. */
void applyIsaOption (std::vector<juce::String>& args)
{
    for (size_t i = 0; i < args.size(); ++i)
    {
        if (args[i] != "--isa")
            continue;
        if (i + 1 >= args.size())
            throw ToolError ("--isa needs a value");
        const auto error = nam::isa::applyLevelOption (args[i + 1].toStdString());
        if (! error.empty())
            throw ToolError (error);
        args.erase (args.begin() + (std::ptrdiff_t) i, args.begin() + (std::ptrdiff_t) i + 2);
        return;
    }
}

/** Takes "--quiet" out of the arguments: status lines are left out, errors still print. */
void applyQuietOption (std::vector<juce::String>& args)
{
    const auto quiet = std::find (args.begin(), args.end(), juce::String ("--quiet"));
    if (quiet == args.end())
        return;
    args.erase (quiet);
    setQuiet (true);
}

int dispatch (std::vector<juce::String> args)
{
    // The tool reports each load in one status line; the cabinet's own console lines (measuring
    // copies and each preparation of a response) would repeat them several times over.
    rigforge::setCabinetConsoleLinesEnabled (false);
    applyIsaOption (args);
    applyQuietOption (args);
    if (! args.empty() && (args.front() == "--help" || args.front() == "-h" || args.front() == "help"))
    {
        printHelp();
        return 0;
    }
    if (args.size() == 1 && args.front() == "--version")
    {
        // The project's one version (CMake's project version, which JUCE passes on).
        std::cout << "rigforge-render " << JucePlugin_VersionString << "\n";
        return 0;
    }
    for (const auto& command : subcommands)
    {
        if (! args.empty() && args.front() == command.name)
        {
            args.erase (args.begin());
            return command.run (Arguments (std::move (args)));
        }
    }
    return runChainCommand (Arguments (std::move (args)));
}
} // namespace

int main (int argc, char* argv[])
{
    juce::ScopedJuceInitialiser_GUI juceInitialiser;
    std::vector<juce::String> args;
    for (int i = 1; i < argc; ++i)
        args.emplace_back (juce::CharPointer_UTF8 (argv[i]));

    try
    {
        return dispatch (std::move (args));
    }
    catch (const ShownFailure&)
    {
        return 2;
    }
    catch (const ToolError& error)
    {
        std::cerr << "rigforge-render: " << error.what() << "\n";
        return 2;
    }
    catch (const std::exception& error)
    {
        std::cerr << "rigforge-render: " << error.what() << "\n";
        return 2;
    }
}
