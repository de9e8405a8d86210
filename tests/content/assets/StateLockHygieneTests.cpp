// Every hold of the state lock by another thread is a wait for the audio thread, so it must be
// short: copies of counted references and swaps of values made beforehand, never an allocation
// or a free. The test allocator counts both, on any thread, while that thread holds the lock.

#include <gtest/gtest.h>

#include "content/assets/AssetTestSupport.h"
#include "content/state/SavedRigState.h"
#include "platform/Bookmarks.h"
#include "support/AllocationCounter.h"
#include "support/Signals.h"

namespace
{
using namespace rigforge;
using namespace rigforge::test;

struct UnderLockCount
{
    std::size_t allocations = allocationsUnderStateLock(), frees = freesUnderStateLock();

    std::size_t since() const { return allocationsUnderStateLock() - allocations + freesUnderStateLock() - frees; }
};

TEST (StateLockHygiene, TheCounterSeesAnAllocationUnderTheLock)
{
    RigState state;
    const UnderLockCount count;
    {
        const StateLock::ScopedLockType lock (state.stateLock);
        state.assets.statusMessage = juce::String ("made under the lock ") + juce::String (42);
    }
    EXPECT_GE (count.since(), 1u);
    state.setStatusMessage ("Ready"); // the counter must not outlive this test's check
}

TEST (StateLockHygiene, PublishingClearingAndSavingNeitherAllocateNorFreeUnderTheLock)
{
    LoaderFixture f;
    const auto firstModel = writeModel (f.folder.file ("in/first amp.nam"), identityModelDocument());
    const auto secondModel = writeModel (f.folder.file ("in/second amp.nam"), identityModelDocument());
    const auto ir = writeFloatWav (f.folder.file ("in/room.wav"), impulse (64), 48000);
    const auto cab = writeModel (f.folder.file ("in/cab.nam"), identityModelDocument());
    f.state.settings.debugLoggingEnabled = true; // status messages also go to the console

    const UnderLockCount count;
    // Each publication replaces paths, bookmarks, browse folders and the status text of the one
    // before it; the second model replaces the first, the clears drop what is there.
    f.loader.loadModelAsync (firstModel.getFullPathName(), security::createBookmark (firstModel.getFullPathName()), false);
    f.settle();
    f.loader.loadIrAsync (ir.getFullPathName(), security::createBookmark (ir.getFullPathName()), false, true);
    f.settle();
    f.loader.loadCabNamAsync (cab.getFullPathName(), security::createBookmark (cab.getFullPathName()), false, false);
    f.settle();
    f.loader.loadModelAsync (secondModel.getFullPathName(), security::createBookmark (secondModel.getFullPathName()), false);
    f.settle();

    StateCodec::Contents contents;
    SavedRigState::capture (f.state, contents.assets, contents.settings);
    EXPECT_FALSE (contents.assets.modelBookmark.isEmpty()); // the bytes arrive, copied after the lock
    StateCodec::Restored restored;
    restored.assets = contents.assets;
    restored.settings = contents.settings;
    SavedRigState::store (f.state, restored);

    f.loader.clearCab();
    f.loader.clearCab();
    f.loader.installDefaultCab();
    f.loader.resetRig();
    f.settle();
    f.state.setStatusMessage ("done");
    EXPECT_EQ (count.since(), 0u);
}
} // namespace
