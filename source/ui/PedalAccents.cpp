/*
 * Maps a pedal's switch parameter ID to its accent colour by scanning a fixed table in order. Any
 * ID not in the table gets one shared fallback colour.
 */
#include "ui/PedalAccents.h"

#include "content/parameters/ParameterIds.h"

namespace rigforge
{
namespace
{
struct AccentEntry
{
    const char* switchId;
    juce::uint32 argb;
};

constexpr AccentEntry kAccents[] = {
    { ParamIDs::katanaOn, 0xfff5f5f5 }, { ParamIDs::compOn, 0xff7dd3c6 },   { ParamIDs::bbOn, 0xff1b3e9c },
    { ParamIDs::klonOn, 0xffc5a059 },   { ParamIDs::aquaOn, 0xff0095b6 },   { ParamIDs::chorusOn, 0xff64b4e6 },
    { ParamIDs::tremOn, 0xfff2f2f2 },   { ParamIDs::reverbOn, 0xfff2f2f2 },
};

constexpr juce::uint32 kOtherSwitchAccent = 0xffff4e4e;
} // namespace

juce::Colour pedalAccentColour (const juce::String& switchParameterId)
{
    // Compares the strings by value; the first matching entry wins.
    for (const auto& entry : kAccents)
        if (switchParameterId == entry.switchId)
            return juce::Colour (entry.argb);
    return juce::Colour (kOtherSwitchAccent);
}
} // namespace rigforge
