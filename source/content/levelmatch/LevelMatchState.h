#pragma once

// The level-matching request and reference that the window and the audio thread share, each a
// single 32-bit atomic.

#include <atomic>

namespace rigforge
{
struct LevelMatchState
{
    enum Mode : int
    {
        modeNone = 0,
        modeReference = 1,
        modeTarget = 2,
    };

    std::atomic<int> matchMode { modeNone };
    /** The `scene_preset` value the capture is for. */
    std::atomic<int> matchScene { 0 };
    /** Raised after every change of matchMode or matchScene by the window, so the audio thread
        takes a request as a whole. */
    std::atomic<int> matchSerial { 0 };

    std::atomic<int> referenceValid { 0 };
    std::atomic<int> referenceScene { 0 };
    std::atomic<float> referenceLevelDb { -120.0f };

    /** Set by the audio thread while a capture measures playing (after its first loud window). */
    std::atomic<int> capturePlaying { 0 };
};
} // namespace rigforge
