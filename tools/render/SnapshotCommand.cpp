/*
 * Runs the snapshot command. It parses the common, rig, online-library, MIDI and library options
 * and sets up a processor with the rig. When a recording is given, it plays that recording through
 * the processor so the meters and tuner hold its result. It then draws exactly one window into an
 * image: the online library's search view, the MIDI bindings window, the library window, or else
 * the processor's editor with an optional MIDI menu drawn over it. Resources are released before
 * the image is encoded and written as a PNG.
 */
#include "SnapshotCommand.h"

#include <memory>
#include <optional>

#include "LibrarySnapshot.h"
#include "MidiSnapshot.h"
#include "ProcessorSetup.h"
#include "RigOptions.h"
#include "Tone3000Snapshot.h"
#include "engine/BlockRunner.h"
#include "engine/RigforgeAudioProcessor.h"

namespace rigforge::render
{
namespace
{
constexpr double kSnapshotRate = 48000.0; // the rate the rig is prepared for without a recording

/** Long enough for every timer of the window (meters, tuner, status line: all faster than
    5 Hz) to fire at least once before the window is drawn. */
constexpr int kTimerSettleMs = 250;

// Has an output field, so takeCommonOption accepts --out for this command.
struct SnapshotOptions
{
    juce::File input, output;
    int blockSize = kDefaultBlockSize;
    RigOptions rig;
    Tone3000SnapshotOptions tone3000;
    MidiSnapshotOptions midi;
    LibrarySnapshotOptions library;
};

SnapshotOptions parseSnapshotOptions (Arguments& args)
{
    SnapshotOptions options;
    while (! args.empty())
    {
        const auto option = args.next();
        // Each parser is tried in turn, and the first that recognises the option consumes its
        // value; later parsers never see it. An option none of them takes is an unknown-option
        // error.
        if (! takeCommonOption (option, args, options) && ! parseRigOption (option, args, options.rig)
            && ! parseTone3000SnapshotOption (option, args, options.tone3000) && ! parseMidiSnapshotOption (option, args, options.midi)
            && ! parseLibrarySnapshotOption (option, args, options.library))
            throwUnknownOption (option);
    }
    // A default File means --out was never given.
    if (options.output == juce::File())
        throw ToolError ("snapshot: --out is required (see --help)");
    checkTone3000SnapshotOptions (options.tone3000);
    checkLibrarySnapshotOptions (options.library);
    // The second argument says whether an online-library or library window was asked for, for the
    // MIDI checks to weigh against.
    checkMidiSnapshotOptions (options.midi, options.tone3000.wanted() || options.library.window);
    if (options.library.window && options.tone3000.wanted())
        throw ToolError ("snapshot: --library-window, --search and --search-prompt draw different windows; give one of them");
    return options;
}

/** Lets the message loop run, so that the editor's timers (and anything they post) run as they
    would in the application. Linux's message loop needs no display for this. */
void letTimersRun()
{
    juce::MessageManager::getInstance()->runDispatchLoopUntil (kTimerSettleMs);
}

void writePng (const juce::File& file, const juce::Image& image)
{
    juce::MemoryOutputStream png;
    // Encodes into memory first, so a failed encoding leaves any existing output file untouched.
    if (! juce::PNGImageFormat().writeImageToStream (image, png))
        throw ToolError ("snapshot: could not encode the PNG image");
    if (! file.replaceWithData (png.getData(), png.getDataSize()))
        throw ToolError ("snapshot: cannot write " + file.getFullPathName().toStdString());
}
} // namespace

juce::String snapshotCommandHelp()
{
    return "rigforge-render snapshot --out FILE.png [--in IN.wav] [--block N] [--set ID=VALUE ...]\n"
           "                [--state FILE] [--scene N] [--model FILE.nam ...]\n"
           "  Sets up the rig as the whole-rig options say (the same options as above, without\n"
           "  --save-state), plays IN.wav through it when given so that the meters and the tuner show\n"
           "  what it produced, opens the window and writes it at 1:1 pixels as a PNG. Needs no\n"
           "  display. --set showQuickStartOnLaunch=0 draws the window without the Quick Start guide.\n"
           + midiSnapshotHelp() + librarySnapshotHelp() + tone3000SnapshotHelp();
}

int runSnapshotCommand (Arguments args)
{
    const auto options = parseSnapshotOptions (args);
    // Without a recording nothing is played, and the rig is prepared at 48 kHz with one input
    // channel.
    std::optional<AudioData> input;
    if (options.input != juce::File())
        input = readWav (options.input);
    const double sampleRate = input ? input->sampleRate : kSnapshotRate;

    RigforgeAudioProcessor processor (snapshotProcessorOptions (options.library));
    configureBuses (processor, input ? input->samples.getNumChannels() : 1);
    setUpRig (processor, options.rig, sampleRate, options.blockSize);
    if (input)
        BlockRunner (processor, options.blockSize).run (input->samples, [&] (int) { processor.tellAudioThreadNotices(); });

    juce::Image image;
    // When several windows are requested, the online library wins, then the MIDI bindings, then
    // the library window.
    if (options.tone3000.wanted())
        image = drawTone3000Snapshot (processor, options.tone3000);
    else if (options.midi.bindingsWindow)
        image = drawMidiBindingsWindow (processor);
    else if (options.library.window)
        image = drawLibraryWindow (processor);
    else
    {
        const std::unique_ptr<juce::AudioProcessorEditor> editor (processor.createEditor());
        // A null editor or one with zero size would give an empty image, so both are refused.
        if (editor == nullptr || editor->getLocalBounds().isEmpty())
            throw ToolError ("snapshot: the processor's editor has no size to draw");
        // Without running the timers first, the meters and tuner would be drawn before they had
        // shown anything.
        letTimersRun();
        image = editor->createComponentSnapshot (editor->getLocalBounds(), true, 1.0f);
        if (options.midi.wantsMenu())
            drawMidiMenuOver (image, *editor, processor, options.midi.menuParameterId);
    }
    // The image already holds the pixels, so the processor can be released before the file is
    // written.
    processor.releaseResources();

    writePng (options.output, image);
    return 0;
}
} // namespace rigforge::render
