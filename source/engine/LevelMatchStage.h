#pragma once

// The scene level-matching capture, fed with the output stage's left and right samples before
// the output gain. It takes the window's requests, measures, and stores the reference or the
// scene's match trim.

#include "analysis/LevelMatchCapture.h"
#include "engine/ChainBlock.h"
#include "content/RigState.h"

namespace rigforge
{
class LevelMatchStage
{
public:
    explicit LevelMatchStage (RigState& state);

    void prepare (double sampleRate);

    /** Feeds the block's left and right samples (after the scene, model-trim and auto-level gains,
        before the output gain). */
    void capture (const float* left, const float* right, const BlockContext& context);

private:
    void takeNewRequest();
    void endCapture();
    void announcePlaying();
    void finish (std::optional<float> levelDb);
    void storeTargetMatch (float levelDb);
    /** Queues a status message for the message thread to show. */
    void tell (LevelMatchNotice::Event event, float levelDb = 0.0f) noexcept;

    RigState& state;
    LevelMatchState& shared;
    LevelMatchCapture unit;
    int lastSerial = -1;
    int mode = LevelMatchState::modeNone;
    int scene = 0;
    bool announced = false;
};
} // namespace rigforge
