#pragma once

// What loading an amplifier model does to the cabinet: until the player has chosen a cabinet
// type, a model that needs a cabinet gets the built-in one and a capture that includes its
// cabinet gets none.

namespace rigforge
{
enum class CabinetDecision
{
    keep,
    useSyntheticCabinet,
    clearCabinet,
};

/** `gearClass` is the model's class code; the default model always gets the built-in cabinet
    unless the player chose one. */
CabinetDecision decideCabinet (int gearClass, bool isDefaultModel, bool choiceExplicit) noexcept;
} // namespace rigforge
