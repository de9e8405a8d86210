/*
 * Swaps new values into the asset state and keeps each displaced value in its own fields, so
 * nothing is destroyed during the swap. The drop helpers are built from the replace helpers.
 * retireInto hands the three objects to the retired list, while the old texts and bookmarks stay
 * in the fixed arrays until this object is destroyed.
 */
#include "content/assets/ReplacedObjects.h"

namespace rigforge
{
void ReplacedObjects::replaceAmpModel (AssetState& assets, std::shared_ptr<nam::DSP> model)
{
    // This allows one replacement per action; a second call would overwrite the first old model,
    // freeing it here.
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
    replaceText (assets.cabNamPath, {});
    assets.cabNamPresent = false;
    replaceBookmark (assets.cabNamBookmark, {});
    assets.cabNamInputTrimDb.store (0.0f);
}

void ReplacedObjects::dropImpulseResponse (AssetState& assets)
{
    replaceImpulseResponse (assets, {});
    replaceText (assets.irPath, {});
    replaceBookmark (assets.irBookmark, {});
}

void ReplacedObjects::dropAmpModel (AssetState& assets)
{
    replaceAmpModel (assets, {});
    replaceText (assets.modelPath, {});
    replaceBookmark (assets.modelBookmark, {});
}

void ReplacedObjects::replaceText (juce::String& field, const juce::String& value) noexcept
{
    jassert (textCount < kMaxTexts);
    // The index is clamped, so past the limit the last slot is reused: the 13th call writes slot
    // 11 and frees the text that slot held.
    auto& kept = oldTexts[std::min (textCount++, kMaxTexts - 1)];
    kept = value; // an empty slot gives up nothing
    field.swapWith (kept);
}

void ReplacedObjects::replaceBookmark (SharedBlock& field, SharedBlock value) noexcept
{
    jassert (bookmarkCount < kMaxBookmarks);
    auto& kept = oldBookmarks[std::min (bookmarkCount++, kMaxBookmarks - 1)];
    kept.swapWith (value);
    field.swapWith (kept);
}

// The retired list ignores null pointers, so objects that were never replaced cost nothing here.
void ReplacedObjects::retireInto (RetiredObjects& retired)
{
    retired.retire (std::move (oldAmpModel));
    retired.retire (std::move (oldCabModel));
    retired.retire (std::move (oldImpulseResponse));
}
} // namespace rigforge
