/*
 * Turns a gear_type string into a class code, first through a table of exact names, then by the
 * words it contains. It also answers whether a class needs a cabinet or already includes one.
 */
#include "content/assets/GearClass.h"

namespace rigforge
{
int classifyGearType (const juce::String& gearType, bool isDefaultModel)
{
    const auto type = gearType.toLowerCase();
    const std::pair<const char*, int> known[] = {
        { "amp", gearAmp },          { "amp_head", gearAmp },       { "head", gearAmp },
        { "amp_cab", gearAmpWithCab }, { "full", gearAmpWithCab }, { "full_capture", gearAmpWithCab },
        { "full_rig", gearAmpWithCab }, { "pedal", gearPedal },    { "pedal_amp", gearPedalAndAmp },
        { "amp_pedal_cab", gearPedalAmpAndCab }, { "preamp", gearPreamp }, { "studio", gearStudio },
    };
    for (const auto& [name, code] : known)
        if (type == name)
            return code;

    // These are substring checks: "my amp cab" contains amp and cab and gives 2, while a type with
    // amp and pedal but no cab falls through to the default below.
    const bool amp = type.contains ("amp"), cab = type.contains ("cab"), pedal = type.contains ("pedal");
    if (amp && cab && pedal)
        return gearPedalAmpAndCab;
    if (amp && cab)
        return gearAmpWithCab;
    return isDefaultModel ? gearAmpWithCab : gearUnknown;
}

bool gearNeedsCabinet (int gearClass) noexcept
{
    switch (gearClass)
    {
        case gearAmp:
        case gearPedal:
        case gearPedalAndAmp:
        case gearPreamp:
        case gearStudio: return true;
        default: return false;
    }
}

bool gearIncludesCabinet (int gearClass) noexcept
{
    return gearClass == gearAmpWithCab || gearClass == gearPedalAmpAndCab;
}
} // namespace rigforge
