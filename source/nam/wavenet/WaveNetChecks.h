#pragma once

// The construction checks of a WaveNet's layer arrays, made before anything is allocated so that
// no configuration can make the engine read past a matrix or the weight list.

#include <vector>

#include "nam/wavenet/LayerArrayParams.h"

namespace nam::wavenet
{
struct ArrayContext
{
    int index;                          // position in "layers"
    int inChannels;                     // the WaveNet's input channels
    int conditionChannels;              // rows of the condition: the condition model's outputs, or inChannels
    bool hasConditionDsp;
    const LayerArrayParams* previous;   // the array before, or null
};

/** Throws the first problem of the array in context; returns normally when it can be built. */
void checkLayerArray (const LayerArrayParams& params, const ArrayContext& context);

/** Throws the weight mismatch message unless weights holds exactly what the arrays and head_scale need. */
void checkWeightCount (const std::vector<LayerArrayParams>& arrays, size_t provided);
} // namespace nam::wavenet
