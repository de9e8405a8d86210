#pragma once

// Collects what an action takes out of the asset state while it holds the state lock (the
// objects, and the texts and bookmarks they displace), so that the lock is held only for swaps:
// the objects go to the retired list afterwards, and the texts and bookmarks are freed when this
// collection is, after the lock. An action replaces each of the three objects at most once.

#include <array>
#include <memory>

#include "content/assets/RetiredObjects.h"
#include "content/RigState.h"

namespace rigforge
{
class ReplacedObjects
{
public:
    /** Under the state lock: installs a new object (or none), keeping the old one. */
    void replaceAmpModel (AssetState& assets, std::shared_ptr<nam::DSP> model);
    void replaceCabModel (AssetState& assets, std::shared_ptr<nam::DSP> model);
    void replaceImpulseResponse (AssetState& assets, std::shared_ptr<IRProcessor> response);

    /** Under the state lock: drops the cabinet model with its path, bookmark and present flag, and
        resets its input trim. */
    void dropCabinetModel (AssetState& assets);

    /** Under the state lock: drops the impulse response with its path and bookmark. */
    void dropImpulseResponse (AssetState& assets);

    /** Under the state lock: drops the amplifier model with its path and bookmark. */
    void dropAmpModel (AssetState& assets);

    /** Under the state lock: `field` takes `value` (a counted reference, no copy), keeping the old
        text. */
    void replaceText (juce::String& field, const juce::String& value) noexcept;
    /** Under the state lock: `field` takes `value`'s bytes, keeping the old ones. */
    void replaceBookmark (SharedBlock& field, SharedBlock value) noexcept;

    /** After the lock: hands everything collected to the retired list. */
    void retireInto (RetiredObjects& retired);

private:
    static constexpr size_t kMaxTexts = 12;
    static constexpr size_t kMaxBookmarks = 6;

    std::array<juce::String, kMaxTexts> oldTexts;
    size_t textCount = 0;
    std::array<SharedBlock, kMaxBookmarks> oldBookmarks;
    size_t bookmarkCount = 0;
    std::shared_ptr<nam::DSP> oldAmpModel, oldCabModel;
    std::shared_ptr<IRProcessor> oldImpulseResponse;
};
} // namespace rigforge
