/*
 * Supports `snapshot --library-window`. It takes and checks the two library options, and gives the
 * processor library folders only in window mode. drawLibraryWindow opens the Library window, runs
 * the message loop until the window's scan ends or two minutes pass, and captures the window.
 * Options are checked before the processor is built from snapshotProcessorOptions, and drawing
 * needs that processor.
 */
#include "LibrarySnapshot.h"

#include "ui/LibraryWindow.h"

namespace rigforge::render
{
namespace
{
// 120000 ms caps the wait for the scan at two minutes.
constexpr int kScanWaitMs = 120000;
constexpr int kPollMs = 20;
} // namespace

bool parseLibrarySnapshotOption (const juce::String& option, Arguments& args, LibrarySnapshotOptions& options)
{
    if (option == "--library-window")
        options.window = true;
    else if (option == "--library")
        options.library = fileArgument (args.valueFor (option));
    else
        return false;
    return true;
}

void checkLibrarySnapshotOptions (const LibrarySnapshotOptions& options)
{
    // --library only matters for the Library window, so it is refused without --library-window.
    if (options.library != juce::File() && ! options.window)
        throw ToolError ("snapshot: --library goes with --library-window");
    if (options.library != juce::File() && ! options.library.isDirectory())
        throw ToolError ("snapshot: no library folder at " + options.library.getFullPathName().toStdString());
}

ProcessorOptions snapshotProcessorOptions (const LibrarySnapshotOptions& options)
{
    auto processorOptions = ProcessorOptions::isolated();
    if (options.window)
    {
        // Only the Library window uses the player's folders; an unset --library is passed on as an
        // empty file.
        processorOptions.useLibraryFolders = true;
        processorOptions.libraryDirectory = options.library;
    }
    return processorOptions;
}

juce::Image drawLibraryWindow (RigforgeAudioProcessor& processor)
{
    const auto window = makeLibraryWindow (processor);
    // The window's content must be the LibraryComponent, whose scan state is polled below.
    auto* library = dynamic_cast<LibraryComponent*> (window->getContentComponent());
    if (library == nullptr)
        throw ToolError ("snapshot: the Library window has no list");
    const auto deadline = juce::Time::getMillisecondCounter() + (juce::uint32) kScanWaitMs;
    // The loop stops when the scan ends or the deadline passes. On a timeout the window is still
    // drawn with whatever has been read.
    while (library->isScanning() && juce::Time::getMillisecondCounter() < deadline)
        juce::MessageManager::getInstance()->runDispatchLoopUntil (kPollMs);
    // One more pollScan after the loop, whichever condition ended it, before drawing.
    library->pollScan();
    // The whole window at scale 1.0, clipped to its bounds.
    return window->createComponentSnapshot (window->getLocalBounds(), true, 1.0f);
}

juce::String librarySnapshotHelp()
{
    return "rigforge-render snapshot --out FILE.png --library-window [--library DIR] [--model FILE.nam]\n"
           "  Draws the \"Library\" window once it has read every model and impulse response under DIR's\n"
           "  \"Models\", \"IRs\" and \"NAM Cabs\" (default: the player's library folder) and beside the\n"
           "  loaded model.\n";
}
} // namespace rigforge::render
