#pragma once

// Ends a load whatever happened: the kind's in-progress flag comes down (after publishing), then
// a restore's load stops holding back the standalone save.

#include "content/assets/AssetServices.h"

namespace rigforge
{
class LoadCompletion
{
public:
    LoadCompletion (AssetServices& assetServices, AssetKind kind, bool restoringLoad)
        : services (assetServices), slot (assetServices.slotFor (kind)), restoring (restoringLoad)
    {
    }
    ~LoadCompletion()
    {
        slot.finish();
        if (restoring)
            --services.state.restoreLoadsPending;
    }

    LoadCompletion (const LoadCompletion&) = delete;
    LoadCompletion& operator= (const LoadCompletion&) = delete;

private:
    AssetServices& services;
    LoadSlot& slot;
    bool restoring;
};
} // namespace rigforge
