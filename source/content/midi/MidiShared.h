#pragma once

// What the message thread and the audio thread share about MIDI. The bindings and the scene
// plans are plain fixed-size copies, replaced under the state lock by the message thread and
// copied out by the audio thread (the bindings only when their generation moved, a plan only
// when a scene is chosen); the rest are single atomics written by one side.

#include <array>
#include <atomic>
#include <cstdint>

#include "content/midi/MidiBindings.h"
#include "content/scenes/SceneCounts.h"

namespace rigforge
{
/** The bindings as the audio thread plays them: at most one per target, so a fixed array. */
struct MidiBindingTable
{
    struct Entry
    {
        std::uint8_t controller = 0;
        std::uint8_t targetKey = 0;
        bool togglesOnPress = false;
    };

    std::array<Entry, kNumMidiTargets> entries {};
    int count = 0;

    static MidiBindingTable from (const MidiBindings& bindings) noexcept
    {
        MidiBindingTable table;
        for (const auto& binding : bindings.all())
            if (table.count < kNumMidiTargets)
                table.entries[(size_t) table.count++] = { (std::uint8_t) binding.controller, (std::uint8_t) binding.target.key(),
                                                          binding.togglesOnPress };
        return table;
    }
};

/** The parameter writes that selecting one scene makes, in the order the scene selector makes
    them (natural units), and whether the scene can be selected at all (an empty user slot cannot). */
struct ScenePlan
{
    static constexpr int kMaxWrites = 64;

    struct Write
    {
        std::int16_t parameterIndex = 0;
        float value = 0.0f;
    };

    std::array<Write, kMaxWrites> writes {};
    int count = 0;
    bool available = false;

    bool operator== (const ScenePlan& other) const noexcept
    {
        if (count != other.count || available != other.available)
            return false;
        for (int i = 0; i < count; ++i)
            if (writes[(size_t) i].parameterIndex != other.writes[(size_t) i].parameterIndex
                || writes[(size_t) i].value != other.writes[(size_t) i].value)
                return false;
        return true;
    }
};

static_assert (kNumParameters <= 64, "one bit per parameter in MidiShared::changedParameters");

struct MidiShared
{
    static constexpr int kOmni = 0;
    static constexpr int kNoLearn = -1;

    /** "MIDI channel": 0 Omni, else 1..16. Every message on another channel is ignored. */
    std::atomic<int> channel { kOmni };
    /** The target key waiting for the next Control Change, or kNoLearn. */
    std::atomic<int> learnTarget { kNoLearn };
    /** What learn caught: target key × 128 + controller, or -1; taken by the message thread. */
    std::atomic<int> learned { -1 };
    /** A Program Change or scene step asked for this empty user scene (1..8); 0 for none. */
    std::atomic<int> emptyUserScene { 0 };
    /** Bit i: MIDI changed parameter i since the message thread last told the host. */
    std::atomic<std::uint64_t> changedParameters { 0 };
    /** A bound switch flipped while a scene was selected: the scene watcher keeps the scene, as
        it does for a footswitch pressed in the window. */
    std::atomic<bool> switchPressed { false };

    // Guarded by the state lock.
    MidiBindingTable bindings;
    std::uint32_t bindingsGeneration = 0;
    std::array<ScenePlan, (size_t) kNumScenes + 1> scenePlans {}; // by scene index; 0 ("Custom") unused
};
} // namespace rigforge
