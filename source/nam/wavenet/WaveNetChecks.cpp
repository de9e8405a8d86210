/*
 * Checks a WaveNet layer array's parameters before anything is built, and throws
 * std::runtime_error or std::invalid_argument for the first problem it finds. checkLayerArray runs
 * its checks in a fixed order: the condition DSP's width, then the per-layer checks that mirror
 * the layer constructor, then agreement with the previous array, then range limits, then input and
 * head widths. checkWeightCount runs separately over all arrays. It requires the weight list to
 * hold exactly what the arrays need, plus one weight for head_scale.
 */
#include "nam/wavenet/WaveNetChecks.h"

#include <stdexcept>
#include <string>

#include "nam/layers/Conv1x1.h"
#include "nam/wavenet/LayerArray.h"

namespace nam::wavenet
{
namespace
{
// Far beyond any real model; they keep a corrupt size from asking for gigabytes.
constexpr int kMaxChannels = 1024;
constexpr int kMaxKernelSize = 1024;
// 65536. The product dilation × (kernel_size - 1) is bounded separately by kMaxLookback.
constexpr int kMaxDilation = 1 << 16;
// 262144 frames of lookback per layer. For example, dilation 512 with kernel_size 3 needs 1024.
constexpr long long kMaxLookback = 1 << 18;

// Every message built by checkRange, checkEqual and checkDimensionsMeet starts with this, so it
// names which entry of "layers" failed.
std::string label (const ArrayContext& context) { return "Layer array " + std::to_string (context.index); }

// Both bounds are inclusive. Values are taken as long long so a product like the lookback can be
// checked without narrowing.
void checkRange (const ArrayContext& context, const char* key, long long value, long long minimum, long long maximum)
{
    if (value < minimum || value > maximum)
        throw std::runtime_error (label (context) + ": " + key + " is " + std::to_string (value) + ", but must be between "
                                  + std::to_string (minimum) + " and " + std::to_string (maximum));
}

void checkEqual (const ArrayContext& context, const std::string& what, int value, const std::string& other, int otherValue)
{
    if (value != otherValue)
        throw std::runtime_error (label (context) + ": " + what + " (" + std::to_string (value) + ") must equal " + other + " ("
                                  + std::to_string (otherValue) + ")");
}

// The convolution's output rows for a layer. Gated and blended layers need two halves. For
// example, bottleneck 8 gives 8 rows with no gating and 16 when gated.
int zRows (const LayerArrayParams& p, size_t layer)
{
    return (p.gating_modes[layer] == GatingMode::none ? 1 : 2) * p.bottleneck;
}

/** The checks that building the layers makes, in the order it makes them. */
void checkLayers (const LayerArrayParams& p)
{
    // gating_modes is indexed with the same layer index as dilations, so it needs at least as many
    // entries.
    for (size_t layer = 0; layer < p.dilations.size(); ++layer)
    {
        checkGroupDivisibility (p.channels, zRows (p, layer), p.groups_input);
        checkGroupDivisibility (p.condition_size, zRows (p, layer), p.groups_input_mixin);
        checkGroupDivisibility (p.bottleneck, p.channels, p.groups_1x1);
        if (p.head1x1.active)
            checkGroupDivisibility (p.bottleneck, p.head1x1.out_channels, p.head1x1.groups);
        // The WaveNetLayer constructor makes the same check, per layer, in the same place.
        if (p.films[head1x1PostFilm].active && ! p.head1x1.active)
            throw std::invalid_argument ("Do not use post-head 1x1 FiLM if there is no head 1x1");
        if (p.gating_modes[layer] == GatingMode::gated && p.bottleneck < 1)
            throw std::invalid_argument ("GatingActivation: number of input channels must be positive");
        if (p.gating_modes[layer] == GatingMode::blended && p.bottleneck < 1)
            throw std::invalid_argument ("BlendingActivation: number of input channels must be positive");
        for (int point = 0; point < filmPointCount; ++point)
        {
            const auto& film = p.films[(size_t) point];
            if (film.active)
                checkGroupDivisibility (p.condition_size, (film.shift ? 2 : 1) * filmModulatedRows (p, (int) layer, (FiLMPoint) point),
                                        film.groups);
        }
    }
}

void checkSizes (const LayerArrayParams& p, const ArrayContext& context)
{
    checkRange (context, "input_size", p.input_size, 1, kMaxChannels);
    checkRange (context, "condition_size", p.condition_size, 1, kMaxChannels);
    checkRange (context, "channels", p.channels, 1, kMaxChannels);
    checkRange (context, "bottleneck", p.bottleneck, 1, kMaxChannels);
    checkRange (context, "head_size", p.head_size, 1, kMaxChannels);
    checkRange (context, "kernel_size", p.kernel_size, 1, kMaxKernelSize);
    if (p.head1x1.active)
        checkRange (context, "head_1x1 out_channels", p.head1x1.out_channels, 1, kMaxChannels);
    if (p.dilations.empty())
        throw std::runtime_error (label (context) + ": dilations must not be empty");
    for (const int dilation : p.dilations)
    {
        checkRange (context, "dilation", dilation, 1, kMaxDilation);
        // The minimum is 0 because kernel_size 1 has no lookback at any dilation. For example,
        // dilation 256 with kernel_size 3 gives 512.
        checkRange (context, "dilation × (kernel_size - 1)", (long long) dilation * (p.kernel_size - 1), 0, kMaxLookback);
    }
}

void checkDimensionsMeet (const LayerArrayParams& p, const ArrayContext& context)
{
    // The first array reads the WaveNet's own input. Every later array reads the output of the
    // array before it.
    if (context.previous == nullptr)
        checkEqual (context, "input_size", p.input_size, "in_channels", context.inChannels);
    else
        checkEqual (context, "input_size", p.input_size, "the channels of the preceding layer array", context.previous->channels);
    // Without a condition DSP, the condition is the raw input, so its width must be the input's.
    if (! context.hasConditionDsp)
        checkEqual (context, "condition_size", p.condition_size, "in_channels", context.inChannels);
    if (context.previous != nullptr)
        checkEqual (context, "the head input size", p.headInputSize(), "the head_size of the preceding layer array", context.previous->head_size);
}
} // namespace

void checkLayerArray (const LayerArrayParams& p, const ArrayContext& context)
{
    // With a condition DSP, the condition's rows come from that model. This is the first check
    // made.
    if (context.hasConditionDsp && p.condition_size != context.conditionChannels)
        throw std::runtime_error ("condition_size of layer " + std::to_string (context.index) + " (" + std::to_string (p.condition_size)
                                  + ") doesn't match output channels of condition DSP (" + std::to_string (context.conditionChannels) + "!\n");

    checkLayers (p);
    if (context.previous != nullptr && p.channels != context.previous->head_size)
        throw std::runtime_error ("channels of layer " + std::to_string (context.index) + " (" + std::to_string (p.channels)
                                  + ") doesn't match head_size of preceding layer (" + std::to_string (context.previous->head_size) + "!\n");

    checkSizes (p, context);
    checkDimensionsMeet (p, context);
}

void checkWeightCount (const std::vector<LayerArrayParams>& arrays, size_t provided)
{
    // Starts at 1 for head_scale. Two arrays needing 100 and 50 weights give 151, and only exactly
    // 151 passes.
    long long needed = 1; // head_scale, the last weight
    for (const auto& params : arrays)
        needed += LayerArray::weightCount (params);
    // Too few and too many weights fail with different messages.
    if ((long long) provided < needed)
        throw std::runtime_error ("Weight mismatch: provided " + std::to_string (provided) + " weights, but the model expects more.");
    if ((long long) provided > needed)
        throw std::runtime_error ("Weight mismatch: assigned " + std::to_string (needed) + " weights, but " + std::to_string (provided)
                                  + " were provided.");
}
} // namespace nam::wavenet
