#pragma once

// Ends a load whatever happened: its outcome is recorded (a load that neither published nor was
// superseded failed), the kind's in-progress flag comes down (after publishing), then a
// restore's load stops holding back the standalone save.

#include "content/assets/AssetServices.h"

namespace rigforge
{
class LoadCompletion
{
public:
    LoadCompletion (AssetServices& assetServices, AssetKind kind, bool restoringLoad)
        : services (assetServices), assetKind (kind), slot (assetServices.slotFor (kind)), restoring (restoringLoad)
    {
    }
    ~LoadCompletion()
    {
        services.recordOutcome (assetKind, outcome);
        slot.finish();
        if (restoring)
            --services.state.restoreLoadsPending;
    }

    LoadCompletion (const LoadCompletion&) = delete;
    LoadCompletion& operator= (const LoadCompletion&) = delete;

    /** The load's last step succeeded: it published and asked for the save. */
    void loaded() noexcept { outcome = LoadOutcome::loaded; }
    /** The load found itself stale and published nothing. */
    void superseded() noexcept { outcome = LoadOutcome::superseded; }

private:
    AssetServices& services;
    AssetKind assetKind;
    LoadSlot& slot;
    bool restoring;
    LoadOutcome outcome = LoadOutcome::failed;
};
} // namespace rigforge
