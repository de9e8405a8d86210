#pragma once

// Re-running model auto-level for the rig as it stands (after a cabinet change, or when the
// setting is switched on): a private copy of the model is measured with the active cabinet and
// the gain stored for the audio thread. Runs on the calling thread, never on the audio thread.

namespace rigforge
{
struct RigState;

/** Recomputes and stores the auto-level gain; `cabTrimDb` is the `cab_trim` parameter. */
void rerunAutoLevel (RigState& state, float cabTrimDb);
} // namespace rigforge
