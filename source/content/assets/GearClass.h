#pragma once

// Classifies a model by its "gear_type" metadata, which decides whether loading it picks a
// cabinet automatically.

#include <juce_core/juce_core.h>

namespace rigforge
{
enum GearClass : int
{
    gearUnknown = 0,
    gearAmp = 1,
    gearAmpWithCab = 2,
    gearPedal = 3,
    gearPedalAndAmp = 4,
    gearPedalAmpAndCab = 5,
    gearPreamp = 6,
    gearStudio = 7,
};

/** The class code of a "gear_type" value (compared in lower case). A value outside the known
    list counts as amp, cab and pedal (5) or amp with cab (2) by its words; otherwise it is an amp
    with cab for the bundled default model and unknown for any other file. */
int classifyGearType (const juce::String& gearType, bool isDefaultModel);

/** Amps, pedals, preamps and studio gear need a cabinet; captures that include one do not. */
bool gearNeedsCabinet (int gearClass) noexcept;

/** True for the classes whose capture includes a cabinet. */
bool gearIncludesCabinet (int gearClass) noexcept;
} // namespace rigforge
