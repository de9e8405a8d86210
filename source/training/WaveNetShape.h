#pragma once

// The WaveNets the trainer builds: the plain kind every player of the format runs (Tanh, no
// gating, no groups, no FiLM, no head 1x1), in two layer arrays whose head outputs are summed and
// scaled. The four sizes use the words of the online library.

#include <cstddef>
#include <optional>
#include <string>
#include <string_view>
#include <vector>

#include <nlohmann/json.hpp>

namespace rigforge::training
{
enum class ModelSize
{
    nano,
    feather,
    lite,
    standard
};

/** "nano", "feather", "lite" or "standard"; nothing for any other word. */
std::optional<ModelSize> modelSizeNamed (std::string_view word);
const char* modelSizeName (ModelSize size) noexcept;

struct LayerArrayShape
{
    int inputSize = 1;
    int channels = 16;
    int headSize = 8;
    int kernelSize = 3;
    std::vector<int> dilations;
    bool headBias = false;
};

struct WaveNetShape
{
    std::vector<LayerArrayShape> arrays;

    /** The two arrays of `channels` then `channels` / 2 channels, heads `channels` / 2 then 1,
        each with these dilations and kernel size. */
    static WaveNetShape twoArrays (int channels, std::vector<int> dilations, int kernelSize = 3);
    /** Channels 4, 8, 12 or 16, dilations 1 to 512 in each array. */
    static WaveNetShape forSize (ModelSize size);

    /** Samples of input that one output sample depends on: 1 + Σ dilation × (kernel size − 1). */
    int receptiveField() const;
    /** Every weight in the order a model file lists them, head scale last. */
    std::size_t parameterCount() const;
    /** The "config" object the model loader reads. */
    nlohmann::json config() const;
    /** Throws std::invalid_argument when the arrays do not chain (input of one = channels of the
        one before, head of one = channels of the next, one output) or a size is not positive. */
    void check() const;
};
} // namespace rigforge::training
