#pragma once

// The measurement behind "Match Level": the signal is cut into 125 ms windows; from the first
// window louder than -55 dB on, two seconds of windows are listed and summed up as the mean level
// of the loudest four.

#include <array>
#include <optional>

namespace rigforge
{
class LevelMatchCapture
{
public:
    static constexpr double kCaptureSeconds = 2.0;
    static constexpr double kWindowSeconds = 0.125;
    static constexpr float kPlayingLevelDb = -55.0f;
    static constexpr float kListedLevelDb = -70.0f;
    static constexpr float kLevelFloorDb = -120.0f;
    static constexpr int kMaxWindows = 32;
    static constexpr int kLoudestWindowsAveraged = 4;

    enum class Event
    {
        none,
        startedPlaying, // the first window louder than -55 dB
        finished, // two seconds of windows listed; see result()
    };

    struct Step
    {
        int consumed = 0;
        Event event = Event::none;
    };

    void prepare (int integerSampleRate) noexcept;
    /** Starts a new capture, forgetting any previous one. */
    void start() noexcept;
    /** Ends any capture without a result. */
    void clear() noexcept;

    /** Measures samples until an event happens or the samples run out. The measured signal is
        the mid of `left` and `right`, or `left` alone when `right` is null. */
    Step add (const float* left, const float* right, int numSamples) noexcept;

    bool isActive() const noexcept { return remaining > 0; }
    bool isPlaying() const noexcept { return playing; }
    /** After Event::finished: the captured level in dB, or nothing when no window was played. */
    std::optional<float> result() const noexcept { return summary; }

    /** The mean in dB of the loudest `kLoudestWindowsAveraged` levels above -70 dB; nothing when
        there are none. */
    static std::optional<float> summarise (const float* levelsDb, int count) noexcept;

private:
    Event closeWindow() noexcept;

    int captureLength = 1, windowLength = 1;
    int remaining = 0;
    bool playing = false;
    int windowCount = 0;
    double windowSquares = 0.0;
    std::array<float, kMaxWindows> levels {};
    int numLevels = 0;
    std::optional<float> summary;
};
} // namespace rigforge
