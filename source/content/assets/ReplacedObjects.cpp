#include "content/assets/ReplacedObjects.h"

namespace rigforge
{
void ReplacedObjects::replaceAmpModel (AssetState& assets, std::shared_ptr<nam::DSP> model)
{
    jassert (oldAmpModel == nullptr);
    oldAmpModel = std::exchange (assets.ampModel, std::move (model));
}

void ReplacedObjects::replaceCabModel (AssetState& assets, std::shared_ptr<nam::DSP> model)
{
    jassert (oldCabModel == nullptr);
    oldCabModel = std::exchange (assets.cabModel, std::move (model));
}

void ReplacedObjects::replaceImpulseResponse (AssetState& assets, std::shared_ptr<IRProcessor> response)
{
    jassert (oldImpulseResponse == nullptr);
    oldImpulseResponse = std::exchange (assets.impulseResponse, std::move (response));
}

void ReplacedObjects::dropCabinetModel (AssetState& assets)
{
    replaceCabModel (assets, {});
    assets.cabNamPath = {};
    assets.cabNamPresent = false;
    assets.cabNamBookmark.reset();
    assets.cabNamInputTrimDb.store (0.0f);
}

void ReplacedObjects::dropImpulseResponse (AssetState& assets)
{
    replaceImpulseResponse (assets, {});
    assets.irPath = {};
    assets.irBookmark.reset();
}

void ReplacedObjects::dropAmpModel (AssetState& assets)
{
    replaceAmpModel (assets, {});
    assets.modelPath = {};
    assets.modelBookmark.reset();
}

void ReplacedObjects::retireInto (RetiredObjects& retired)
{
    retired.retire (std::move (oldAmpModel));
    retired.retire (std::move (oldCabModel));
    retired.retire (std::move (oldImpulseResponse));
}
} // namespace rigforge
