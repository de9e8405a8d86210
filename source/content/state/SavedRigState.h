#pragma once

// Copies between the shared rig state and the plain values the saved state carries: what a save
// reads under the state lock, and what a restore stores back.

#include "content/state/StateCodec.h"
#include "content/RigState.h"

namespace rigforge
{
class SavedRigState
{
public:
    /** The files in use, the cabinet mode and the settings, as the state block writes them
        (realIrTrimDb is the stored legacy IR trim; the caller decides what to write). */
    static void capture (RigState& state, SavedAssets& assets, SavedSettings& settings);

    /** Bookmarks, the cabinet model's path, the cabinet mode and choice, and the settings from a
        restored state. The model and IR paths are not stored: their restore loads set them. */
    static void store (RigState& state, const StateCodec::Restored& restored);
};
} // namespace rigforge
