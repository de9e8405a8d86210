// Fuzz target: any bytes as the featured list's document ("featured.json"), read the way the
// application reads the file. Reading must never crash or hang, and what it gives is what the
// browser relies on: at most 80 picks, each with a variant, no model address twice.

#include <cstddef>
#include <cstdint>

#include "online/Tone3000FeaturedDocument.h"
#include "online/Tone3000Text.h"

extern "C" int LLVMFuzzerTestOneInput (const std::uint8_t* data, std::size_t size)
{
    const auto text = rigforge::tone3000json::answerText (data, size).trim();
    juce::String error;
    int variantCount = 0;
    const auto groups = rigforge::readTone3000FeaturedDocument (text, "https://site.test", "featured.json", error, variantCount);

    if (groups.empty() == error.isEmpty() || groups.size() > (size_t) rigforge::kMaxTone3000FeaturedPicks)
        __builtin_trap();
    juce::StringArray addresses;
    int counted = 0;
    for (const auto& group : groups)
    {
        if (group.variants.empty())
            __builtin_trap();
        for (const auto& variant : group.variants)
        {
            if (variant.modelUrl.isEmpty() || addresses.contains (variant.modelUrl, true))
                __builtin_trap();
            addresses.add (variant.modelUrl);
            ++counted;
        }
    }
    if (counted != variantCount)
        __builtin_trap();
    return 0;
}
