#pragma once

// What the audio thread has to tell the player or the console (the debug lines, level-matching
// news) travels as numbers through a lock-free queue; the message thread turns them into text.
// So the audio thread never builds a string, writes to a stream or waits on a lock to say it.

#include <array>
#include <variant>

#include <juce_core/juce_core.h>

#include "dsp/DecibelGain.h"

namespace rigforge
{
/** The numbers of the input debug line. */
struct InputDebugNotice
{
    BlockLevel raw, gained;
    float inputDb = 0.0f;
};

/** The numbers of the amplifier debug line. */
struct AmpDebugNotice
{
    BlockLevel postAmp, finalOut;
    int cabMode = 0;
};

/** The numbers of the cabinet-model debug line (the file name is looked up when it is written). */
struct CabNamDebugNotice
{
    float prePeakDb = 0.0f, preRmsDb = 0.0f, inputTrimDb = 0.0f, rawPeakDb = 0.0f, rawRmsDb = 0.0f;
    float cabTrimDb = 0.0f, clampPeakDb = 0.0f, clampRmsDb = 0.0f, postPeakDb = 0.0f, postRmsDb = 0.0f;
    bool resampling = false;
};

/** A level-matching event for the status line. */
struct LevelMatchNotice
{
    enum class Event
    {
        captureCancelled,
        capturingReference,
        capturingTarget,
        nothingPlayed,
        referenceSet, // levelDb: the reference level
        referenceMissing,
        matched, // levelDb: the scene's new match trim
    };
    Event event = Event::captureCancelled;
    float levelDb = 0.0f;
};

/** A model's converter truncated a sample rate that is not a whole number (its console line). */
struct ResamplerRateNotice
{
    double rate = 0.0;
};

using AudioThreadNotice = std::variant<InputDebugNotice, AmpDebugNotice, CabNamDebugNotice, LevelMatchNotice, ResamplerRateNotice>;

/** A single-producer, single-consumer queue: the audio thread posts, the message thread takes. */
class AudioThreadNotices
{
public:
    static constexpr int kCapacity = 64;

    /** Audio thread: queues a notice without locking or allocating; false (the notice is dropped)
        when nobody has taken the last kCapacity notices. */
    bool post (const AudioThreadNotice& notice) noexcept
    {
        const auto scope = fifo.write (1);
        if (scope.blockSize1 + scope.blockSize2 < 1)
            return false;
        slots[(size_t) (scope.blockSize1 > 0 ? scope.startIndex1 : scope.startIndex2)] = notice;
        return true;
    }

    /** Message thread: hands every waiting notice, oldest first, to `take`. */
    template <typename Take>
    void takeAll (Take&& take)
    {
        for (int ready = fifo.getNumReady(); ready > 0; --ready)
        {
            AudioThreadNotice notice;
            {
                const auto scope = fifo.read (1);
                notice = slots[(size_t) (scope.blockSize1 > 0 ? scope.startIndex1 : scope.startIndex2)];
            }
            take (notice);
        }
    }

private:
    juce::AbstractFifo fifo { kCapacity };
    std::array<AudioThreadNotice, kCapacity> slots {};
};
} // namespace rigforge
