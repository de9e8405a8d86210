// A load publishes only what suits the host's current format: when the host was prepared again
// while the load was building, the object is prepared again before it is published.

#include <gtest/gtest.h>

#include "content/assets/AssetServices.h"

namespace rigforge
{
namespace
{
TEST (PublicationLock, PublishesAtOnceWhenTheHostFormatIsUnchanged)
{
    RigState state;
    const HostFormat builtFor { 48000, 512, state.assets.hostFormatGeneration };
    int prepared = 0;
    {
        const PublicationLock lock (state, builtFor, [&] (const HostFormat&) { ++prepared; });
        EXPECT_FALSE (state.stateLock.tryEnter()); // held for the publication
    }
    EXPECT_EQ (prepared, 0);
    EXPECT_TRUE (state.stateLock.tryEnter());
    state.stateLock.exit();
}

TEST (PublicationLock, PreparesAgainForEveryRateChangeThatOverlapsTheLoad)
{
    RigState state;
    const HostFormat builtFor { 48000, 512, state.assets.hostFormatGeneration };
    // The host moves to 96 kHz before the publication, and to 44.1 kHz while the object is being
    // prepared for 96 kHz: the object ends up prepared for 44.1 kHz.
    state.assets.hostSampleRate = 96000;
    state.assets.hostBlockSize = 256;
    ++state.assets.hostFormatGeneration;
    std::vector<HostFormat> preparedFor;
    {
        const PublicationLock lock (state, builtFor, [&] (const HostFormat& now) {
            preparedFor.push_back (now);
            if (preparedFor.size() == 1)
            {
                const StateLock::ScopedLockType hostLock (state.stateLock); // free while preparing
                state.assets.hostSampleRate = 44100;
                ++state.assets.hostFormatGeneration;
            }
        });
    }
    ASSERT_EQ (preparedFor.size(), 2u);
    EXPECT_EQ (preparedFor[0].sampleRate, 96000);
    EXPECT_EQ (preparedFor[0].blockSize, 256);
    EXPECT_EQ (preparedFor[1].sampleRate, 44100);
    EXPECT_EQ (preparedFor[1].generation, state.assets.hostFormatGeneration);
}
} // namespace
} // namespace rigforge
