// rigforge-bench's entry point: JUCE's message manager exists for the processor's timer.

#include <cstring>
#include <iostream>

#include <benchmark/benchmark.h>
#include <juce_events/juce_events.h>

#include "nam/isa/InstructionSet.h"

namespace
{
/** Takes "--isa LEVEL" (baseline, avx2, avx512 or auto) out of the arguments and sets the
    kernels' instruction-set level; false after printing why when it cannot. */
bool applyIsaOption (int& argc, char** argv)
{
    for (int i = 1; i < argc; ++i)
    {
        if (std::strcmp (argv[i], "--isa") != 0)
            continue;
        const auto error = i + 1 < argc ? nam::isa::applyLevelOption (argv[i + 1]) : std::string ("--isa needs a value");
        if (! error.empty())
        {
            std::cerr << "rigforge-bench: " << error << "\n";
            return false;
        }
        for (int j = i + 2; j <= argc; ++j)
            argv[j - 2] = argv[j];
        argc -= 2;
        break;
    }
    return true;
}

/** "--version" alone prints the project's version, the same text rigforge-render prints. */
bool printsVersion (int argc, char** argv)
{
    if (argc != 2 || std::strcmp (argv[1], "--version") != 0)
        return false;
    std::cout << "rigforge-bench " << JucePlugin_VersionString << "\n";
    return true;
}
} // namespace

int main (int argc, char** argv)
{
    if (printsVersion (argc, argv))
        return 0;
    if (! applyIsaOption (argc, argv))
        return 1;
    benchmark::AddCustomContext ("isa", nam::isa::levelName (nam::isa::activeLevel()));
    juce::ScopedJuceInitialiser_GUI juce;
    benchmark::Initialize (&argc, argv);
    if (benchmark::ReportUnrecognizedArguments (argc, argv))
        return 1;
    benchmark::RunSpecifiedBenchmarks();
    benchmark::Shutdown();
    return 0;
}
