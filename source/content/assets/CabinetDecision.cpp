/*
 * Maps a model's gear class and the player's cabinet choice to what happens to the cabinet,
 * checking the explicit choice first, then the default model, then the class.
 */
#include "content/assets/CabinetDecision.h"

#include "content/assets/GearClass.h"

namespace rigforge
{
CabinetDecision decideCabinet (int gearClass, bool isDefaultModel, bool choiceExplicit) noexcept
{
    if (choiceExplicit)
        return CabinetDecision::keep;
    if (isDefaultModel)
        return CabinetDecision::useSyntheticCabinet;
    if (gearNeedsCabinet (gearClass))
        return CabinetDecision::useSyntheticCabinet;
    if (gearIncludesCabinet (gearClass))
        return CabinetDecision::clearCabinet;
    return CabinetDecision::keep; // unknown gear: the cabinet stays as it is
}
} // namespace rigforge
