#pragma once

// The scene level-matching capture, fed with the output stage's left and right samples before
// the output gain.

#include "engine/ChainBlock.h"

namespace rigforge
{
class LevelMatchStage
{
public:
    void prepare (double sampleRate);

    /** Feeds the block's left and right samples (after the scene, model-trim and auto-level gains,
        before the output gain). */
    void capture (const float* left, const float* right, const BlockContext& context);
};
} // namespace rigforge
