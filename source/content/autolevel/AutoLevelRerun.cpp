#include "content/autolevel/AutoLevelRerun.h"

#include <algorithm>
#include <optional>

#include "content/assets/AssetKind.h"
#include "content/autolevel/ModelAutoLevel.h"
#include "content/assets/RegularFile.h"
#include "content/autolevel/SyntheticCabLevelling.h"
#include "content/parameters/ParameterTable.h"
#include "content/RigState.h"
#include "nam/loader/ModelLoader.h"

namespace rigforge
{
namespace
{
/** What the re-run measures, copied under the state lock. */
struct RigSnapshot
{
    juce::String modelPath, irPath, cabNamPath;
    int cabMode = cabModeNone;
    bool cabNamPresent = false;
    bool syntheticCab = false;
    bool debugLogging = false;
    int hostRate = 0;
    int hostBlockSize = 0;

    /** The cabinet-model path or IR path that the cabinet mode makes active, if any. */
    juce::String activeCabNamPath() const { return cabMode == cabModeNam && cabNamPresent ? cabNamPath : juce::String(); }
    juce::String activeIrPath() const { return cabMode == cabModeIr && ! syntheticCab ? irPath : juce::String(); }
};

RigSnapshot takeSnapshot (RigState& state)
{
    RigSnapshot snapshot;
    const StateLock::ScopedLockType lock (state.stateLock);
    const auto& assets = state.assets;
    snapshot.modelPath = assets.modelPath;
    snapshot.irPath = assets.irPath;
    snapshot.cabNamPath = assets.cabNamPath;
    snapshot.cabMode = assets.cabMode;
    snapshot.cabNamPresent = assets.cabNamPresent;
    snapshot.syntheticCab = assets.cabMode == cabModeIr && assets.irPath == kSyntheticCabMarker;
    snapshot.debugLogging = state.settings.debugLoggingEnabled;
    snapshot.hostRate = assets.hostSampleRate;
    snapshot.hostBlockSize = assets.hostBlockSize;
    return snapshot;
}

/** Stores the gain, and the result it came from, unless the model or the cabinet changed while
    measuring: the change brings its own levelling, and a late store would give the new rig the old
    rig's gain. */
bool storeIfRigUnchanged (RigState& state, const RigSnapshot& measured, const AutoLevelResult& result)
{
    const StateLock::ScopedLockType lock (state.stateLock);
    const auto& assets = state.assets;
    const bool unchanged = assets.modelPath == measured.modelPath && assets.cabMode == measured.cabMode
                           && assets.irPath == measured.irPath && assets.cabNamPath == measured.cabNamPath
                           && assets.cabNamPresent == measured.cabNamPresent;
    if (unchanged)
    {
        state.assets.autoLevelGainDb.store (result.finalGainDb);
        state.assets.lastAutoLevelResult = result;
    }
    return unchanged;
}

std::optional<AutoLevelResult> levelCopyOfModel (const RigSnapshot& rig, float cabTrimDb)
{
    nam::ModelRecord record;
    auto model = nam::loadModel (rig.modelPath.toStdString(), record);
    if (model == nullptr)
        return std::nullopt;

    std::vector<float> syntheticSamples;
    if (rig.syntheticCab)
        syntheticSamples = autolevel::syntheticCabSamplesForLevelling (rig.hostRate);

    return computeAutoLevel ((double) rig.hostRate, *model, rig.modelPath, rig.activeIrPath(), rig.activeCabNamPath(),
                             rig.hostBlockSize, rig.syntheticCab ? &syntheticSamples : nullptr,
                             std::clamp (cabTrimDb, kCabTrimMinDb, kCabTrimMaxDb));
}
} // namespace

void rerunAutoLevel (RigState& state, float cabTrimDb)
{
    const auto rig = takeSnapshot (state);
    if (! autolevel::isRegularFile (rig.modelPath))
    {
        storeIfRigUnchanged (state, rig, AutoLevelResult {});
        return;
    }

    try
    {
        const auto result = levelCopyOfModel (rig, cabTrimDb);
        if (! result.has_value() || ! storeIfRigUnchanged (state, rig, *result))
            return;
        if (rig.debugLogging)
            logAutoLevel (rig.modelPath, *result, rig.cabMode, rig.syntheticCab);
    }
    catch (...)
    {
        // A model that no longer loads keeps the gain it had; levelling reports nothing.
    }
}
} // namespace rigforge
