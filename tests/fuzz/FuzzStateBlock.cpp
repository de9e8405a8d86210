// Fuzz target: any bytes as the plug-in state block a host hands back to setStateInformation,
// read by the same codec, planned into the loads a restore would start, and the bookmarks it
// carries read as a load reads them. Reading must never crash, hang or allocate without bound,
// and what it gives is within the ranges the rig relies on.

#include <cmath>
#include <cstddef>
#include <cstdint>

#include "content/state/StateCodec.h"
#include "platform/Bookmarks.h"
#include "platform/UntrustedText.h"

extern "C" int LLVMFuzzerTestOneInput (const std::uint8_t* data, std::size_t size)
{
    static const std::vector<float> valuesBefore (41, 0.5f);
    const auto restored = rigforge::StateCodec::read (data, (int) std::min<std::size_t> (size, 1 << 24), valuesBefore);
    if (! restored)
        return 0;
    if (restored->assets.cabMode < 0 || restored->assets.cabMode > 2)
        __builtin_trap();
    for (const auto& slot : restored->scenes.slots)
    {
        if (slot.name.isEmpty() || slot.values.size() != valuesBefore.size())
            __builtin_trap();
        for (const auto value : slot.values)
            if (! std::isfinite (value))
                __builtin_trap();
    }
    for (const auto trim : restored->scenes.factoryTrimsDb)
        if (! std::isfinite (trim))
            __builtin_trap();
    if (! std::isfinite (restored->settings.noiseGateThresholdDb) || ! std::isfinite (restored->settings.realIrTrimDb))
        __builtin_trap();
    for (const auto& parameter : restored->parameters)
        if (parameter.hasProperty ("value") && ! std::isfinite (rigforge::readUntrustedDouble (parameter.getProperty ("value").toString())))
            __builtin_trap();

    for (const auto* bookmark : { &restored->assets.modelBookmark, &restored->assets.irBookmark, &restored->assets.cabNamBookmark })
    {
        juce::String path, error;
        juce::MemoryBlock refreshed;
        const bool recognised = rigforge::security::isRecognisedBookmark (*bookmark);
        const auto access = rigforge::security::resolveBookmark (*bookmark, path, refreshed, error);
        if (access != nullptr && (! recognised || path.isEmpty()))
            __builtin_trap();
    }

    const auto loads = rigforge::StateCodec::planLoads (*restored);
    if (loads.installSyntheticCab && loads.impulseResponse)
        __builtin_trap();
    return 0;
}
