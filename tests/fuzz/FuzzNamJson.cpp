// Fuzz target: any bytes as a .nam document. The loader must refuse what it cannot play with an
// exception and build what it can; it must never crash, read out of bounds or hang. A model that
// is built also processes one short block.

#include <cstddef>
#include <cstdint>
#include <string>
#include <vector>

#include <nlohmann/json.hpp>

#include "nam/DSP.h"
#include "nam/loader/ModelLoader.h"

extern "C" int LLVMFuzzerTestOneInput (const std::uint8_t* data, std::size_t size)
{
    const auto document = nlohmann::json::parse (data, data + size, nullptr, false);
    if (document.is_discarded())
        return 0;
    try
    {
        nam::ModelRecord record;
        auto model = nam::loadModelFromJson (document, record);
        if (model == nullptr)
            return 0;
        constexpr int kFrames = 64, kMostChannels = 16;
        if (model->inChannels() > kMostChannels || model->outChannels() > kMostChannels)
            return 0;
        model->reset (48000.0, kFrames);
        std::vector<std::vector<double>> inputs ((size_t) model->inChannels(), std::vector<double> (kFrames, 0.25));
        std::vector<std::vector<double>> outputs ((size_t) model->outChannels(), std::vector<double> (kFrames, 0.0));
        std::vector<double*> in, out;
        for (auto& channel : inputs)
            in.push_back (channel.data());
        for (auto& channel : outputs)
            out.push_back (channel.data());
        model->process (in.data(), out.data(), kFrames);
    }
    catch (const std::exception&)
    {
    }
    return 0;
}
