#include "StateOptions.h"

#include "content/scenes/SceneCounts.h"
#include "content/state/AtomicFileWriter.h"
#include "content/state/StateCodec.h"

namespace rigforge::render
{
namespace
{
/** Selection, one re-application and three settling runs of the scene watcher. */
constexpr int kWatcherRunsToSettleAScene = 6;
constexpr int kRestoreLoadTimeoutMs = 120000;
constexpr int kRestorePollMs = 10;

void waitForRestoreLoads (RigforgeAudioProcessor& processor)
{
    const auto deadline = juce::Time::getMillisecondCounter() + (juce::uint32) kRestoreLoadTimeoutMs;
    while (processor.getRigState().restoreLoadsPending.load() > 0)
    {
        if (juce::Time::getMillisecondCounter() > deadline)
            throw ToolError ("the state's files did not finish loading");
        // Loaders may hand work to the message thread; keep it running while waiting.
        juce::MessageManager::getInstance()->runDispatchLoopUntil (kRestorePollMs);
    }
    // The status line shows the load that ended last; its failure is the one reported.
    if (processor.getLatestLoadOutcome() == LoadOutcome::failed)
        throw ToolError (processor.getStatusMessage().toStdString());
}
} // namespace

void restoreStateFile (RigforgeAudioProcessor& processor, const juce::File& file)
{
    juce::MemoryBlock block;
    if (! file.existsAsFile() || ! file.loadFileAsData (block))
        throw ToolError ("cannot read state file: " + file.getFullPathName().toStdString());
    if (! StateCodec::isStateBlock (block))
        throw ToolError ("not a Rigforge state: " + file.getFullPathName().toStdString());

    processor.setStateInformation (block.getData(), (int) block.getSize());
    // As the application restores it: a rig saved while the default model played names only
    // that, and would otherwise render without an amplifier.
    processor.loadDefaultModelIfRestoredSo();
    waitForRestoreLoads (processor);
    if (! processor.waitForAssetLoads (kRestoreLoadTimeoutMs))
        throw ToolError ("the state's default model did not finish loading");
    if (processor.getLoadOutcome (AssetKind::model) == LoadOutcome::failed)
        throw ToolError (processor.getStatusMessage().toStdString());
}

void selectScene (RigforgeAudioProcessor& processor, int sceneIndex)
{
    processor.setScenePreset (sceneIndex);
    for (int run = 0; run < kWatcherRunsToSettleAScene; ++run)
        processor.runSceneWatchers();
}

void saveStateFile (RigforgeAudioProcessor& processor, const juce::File& file)
{
    juce::MemoryBlock block;
    processor.getStateInformation (block);
    if (! AtomicFileWriter::replace (file, block))
        throw ToolError ("cannot write state file: " + file.getFullPathName().toStdString());
}

juce::String stateOptionsHelp()
{
    return "  --state FILE restores a saved rig first (a state block or a standalone-state.bin file) and\n"
           "  plays what the application plays after restoring it (the default model included);\n"
           "  --scene N (0.." + juce::String (kNumScenes) + ") then selects a scene as the scene selector does (as does\n"
           "  --set scene_preset=N); --set values come last.\n"
           "  --save-state FILE writes the rig's state after rendering.\n";
}
} // namespace rigforge::render
