// Fuzz target: any bytes as the service's answers to a search, read the way the client reads
// them: the bytes as one "/tones/search" page, and again as the "/models" page of every tone it
// lists. Reading must never crash or hang; the models it gives have addresses, none twice, and
// of the requested size.

#include <cstddef>
#include <cstdint>

#include "online/Tone3000SearchAnswer.h"
#include "online/Tone3000Text.h"

extern "C" int LLVMFuzzerTestOneInput (const std::uint8_t* data, std::size_t size)
{
    const auto text = rigforge::tone3000json::answerText (data, size);
    rigforge::Tone3000SearchRequest request;
    request.pageSize = 10;
    request.size = (size % 2) == 0 ? "standard" : "";

    juce::String error;
    rigforge::Tone3000PageInfo page;
    const auto tones = rigforge::readTone3000SearchPage (text, request, "https://site.test", error, page);
    if ((! tones.empty() && error.isNotEmpty()) || page.currentPage < 1)
        __builtin_trap();

    std::vector<rigforge::Tone3000ModelInfo> models;
    for (const auto& tone : tones)
    {
        if (tone.id.isEmpty())
            __builtin_trap();
        rigforge::appendTone3000ModelsPage (text, tone, request, "https://site.test", models);
    }
    juce::StringArray addresses;
    for (const auto& model : models)
    {
        if (model.modelUrl.isEmpty() || addresses.contains (model.modelUrl, true)
            || (request.size.isNotEmpty() && model.size != request.size)
            || ! (model.modelUrl.startsWithIgnoreCase ("http://") || model.modelUrl.startsWithIgnoreCase ("https://")))
            __builtin_trap();
        addresses.add (model.modelUrl);
    }
    return 0;
}
