#pragma once

// Collects the objects an action takes out of the asset state while it holds the state lock, so
// that the lock is held only for swaps and the objects go to the retired list afterwards. An
// action replaces each of the three objects at most once.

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

    /** After the lock: hands everything collected to the retired list. */
    void retireInto (RetiredObjects& retired);

private:
    std::shared_ptr<nam::DSP> oldAmpModel, oldCabModel;
    std::shared_ptr<IRProcessor> oldImpulseResponse;
};
} // namespace rigforge
