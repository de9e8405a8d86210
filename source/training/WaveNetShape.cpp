/*
 * Describes the WaveNet shapes the trainer builds and derives the numbers the rest of training
 * needs: receptive field, weight count, validity and the loader's config object. forSize picks a
 * channel count and hands it to twoArrays, which builds two chained arrays with the same
 * dilations. receptiveField, parameterCount and check only read the arrays vector, so a shape
 * built by hand must pass check before use. arrayParameterCount counts the same weight blocks, in
 * the same order, that initialWeights appends.
 */
#include "training/WaveNetShape.h"

#include <stdexcept>

namespace rigforge::training
{
namespace
{
// Ten doubling dilations per array: 1, 2, 4, … 512.
constexpr int kDilationsPerArray = 10;
// The engine's product kernels take at most 32 rows; a layer's taps are gathered on the stack.
constexpr int kMostChannels = 32;
constexpr int kMostKernelSize = 15;

// Powers of two from 1 upward: count 3 gives {1, 2, 4}, and count 0 gives an empty list.
std::vector<int> doublingDilations (int count)
{
    std::vector<int> dilations;
    for (int i = 0; i < count; ++i)
        dilations.push_back (1 << i);
    return dilations;
}

// Counts one array's weights: the rechannel product, each layer's block, then the head and its
// optional bias. For the standard first array (1 input, 16 channels, head 8, kernel 3, 10 layers),
// a layer has 768 + 16 + 16 + 256 + 16 = 1072 weights, and the array has 16 + 10720 + 128 = 10864.
std::size_t arrayParameterCount (const LayerArrayShape& a)
{
    const auto c = (std::size_t) a.channels;
    const std::size_t perLayer = c * c * (std::size_t) a.kernelSize + c // dilated convolution and its bias
                                 + c                                     // input mixin, no bias
                                 + c * c + c;                            // 1x1 and its bias
    return (std::size_t) a.inputSize * c + a.dilations.size() * perLayer + c * (std::size_t) a.headSize
           + (a.headBias ? (std::size_t) a.headSize : 0);
}
} // namespace

std::optional<ModelSize> modelSizeNamed (std::string_view word)
{
    // Matches through modelSizeName, so the parser and the names cannot drift apart. The
    // comparison is exact and case-sensitive.
    for (auto size : { ModelSize::nano, ModelSize::feather, ModelSize::lite, ModelSize::standard })
        if (word == modelSizeName (size))
            return size;
    return std::nullopt;
}

const char* modelSizeName (ModelSize size) noexcept
{
    switch (size)
    {
        case ModelSize::nano: return "nano";
        case ModelSize::feather: return "feather";
        case ModelSize::lite: return "lite";
        case ModelSize::standard: return "standard";
    }
    // Reached only for a value outside the four enumerators.
    return "standard";
}

WaveNetShape WaveNetShape::twoArrays (int channels, std::vector<int> dilations, int kernelSize)
{
    // Integer halving: 16 channels give 8, and an odd count such as 5 gives 2.
    const int half = channels / 2;
    WaveNetShape shape;
    // The first array takes the single input sample, and its head is as wide as the second array's
    // channels. Only the second array, whose head gives the one output, has a head bias. These are
    // exactly the links check demands.
    shape.arrays.push_back ({ 1, channels, half, kernelSize, dilations, false });
    shape.arrays.push_back ({ channels, half, 1, kernelSize, std::move (dilations), true });
    return shape;
}

WaveNetShape WaveNetShape::forSize (ModelSize size)
{
    // nano gets 4 channels, feather 8, lite 12, and any other size 16.
    const int channels = size == ModelSize::nano ? 4 : size == ModelSize::feather ? 8 : size == ModelSize::lite ? 12 : 16;
    return twoArrays (channels, doublingDilations (kDilationsPerArray));
}

int WaveNetShape::receptiveField() const
{
    // For standard, each array adds (1 + 2 + … + 512) × 2 = 2046, so one output depends on 1 + 2 ×
    // 2046 = 4093 input samples.
    int frames = 1;
    for (const auto& a : arrays)
        for (int d : a.dilations)
            frames += d * (a.kernelSize - 1);
    return frames;
}

std::size_t WaveNetShape::parameterCount() const
{
    // For standard: 1 + 10864 + 2937 = 13802 weights.
    std::size_t count = 1; // the head scale
    for (const auto& a : arrays)
        count += arrayParameterCount (a);
    return count;
}

void WaveNetShape::check() const
{
    if (arrays.empty())
        throw std::invalid_argument ("a WaveNet needs at least one layer array");
    for (std::size_t i = 0; i < arrays.size(); ++i)
    {
        const auto& a = arrays[i];
        if (a.inputSize < 1 || a.channels < 1 || a.headSize < 1 || a.kernelSize < 1 || a.dilations.empty())
            throw std::invalid_argument ("layer array " + std::to_string (i) + " has a size below 1");
        // The head goes through the same product kernels, so it is bounded like the channels.
        // inputSize needs no bound of its own: the first array's is fixed at 1 and each later one
        // must equal the channels before it.
        if (a.kernelSize > kMostKernelSize || a.channels > kMostChannels || a.headSize > kMostChannels)
            throw std::invalid_argument ("layer array " + std::to_string (i) + " is larger than the trainer's kernels take (kernel size "
                                         + std::to_string (kMostKernelSize) + ", " + std::to_string (kMostChannels) + " channels)");
        for (int d : a.dilations)
            if (d < 1)
                throw std::invalid_argument ("layer array " + std::to_string (i) + " has a dilation below 1");
        if (i == 0 && a.inputSize != 1)
            throw std::invalid_argument ("the first layer array takes the one input channel");
        if (i > 0 && a.inputSize != arrays[i - 1].channels)
            throw std::invalid_argument ("layer array " + std::to_string (i) + " must take the channels of the one before");
        if (i > 0 && arrays[i - 1].headSize != a.channels)
            throw std::invalid_argument ("the head of layer array " + std::to_string (i - 1) + " must match the channels of the next");
    }
    // Checked after the loop, so the rule also holds for a shape with a single array.
    if (arrays.back().headSize != 1)
        throw std::invalid_argument ("the last layer array's head must give one output");
}

nlohmann::json WaveNetShape::config() const
{
    auto layers = nlohmann::json::array();
    for (const auto& a : arrays)
        layers.push_back ({ { "input_size", a.inputSize }, { "condition_size", 1 }, { "channels", a.channels }, { "head_size", a.headSize },
                            { "kernel_size", a.kernelSize }, { "dilations", a.dilations }, { "activation", "Tanh" }, { "gated", false },
                            { "head_bias", a.headBias } });
    // Every array is written with condition size 1, Tanh and no gating. The head scale written
    // here is 0.02, the same value initialWeights gives the last weight.
    return { { "layers", layers }, { "head", nullptr }, { "head_scale", 0.02 } };
}
} // namespace rigforge::training
