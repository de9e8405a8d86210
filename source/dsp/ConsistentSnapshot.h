#pragma once

// A small record that one thread publishes and another reads whole: the reader never sees half
// of one publication and half of the next (a tuner note with the cents of another analysis).
// The record travels as 32-bit atomic words under a sequence count; the writer never waits, and
// the reader tries again in the rare case that a publication overlapped its read.

#include <array>
#include <atomic>
#include <cstdint>
#include <cstring>
#include <type_traits>

namespace rigforge
{
template <typename Record>
class ConsistentSnapshot
{
    static_assert (std::is_trivially_copyable_v<Record>);
    static constexpr std::size_t kWords = (sizeof (Record) + sizeof (std::uint32_t) - 1) / sizeof (std::uint32_t);

public:
    explicit ConsistentSnapshot (const Record& initial = {}) noexcept { publish (initial); }

    /** One writing thread only. Never blocks, never allocates. */
    void publish (const Record& record) noexcept
    {
        std::array<std::uint32_t, kWords> raw {};
        std::memcpy (raw.data(), &record, sizeof (Record));
        const auto count = sequence.load (std::memory_order_relaxed);
        sequence.store (count + 1, std::memory_order_relaxed); // odd: a publication is under way
        // Release stores keep the odd count ahead of every word: a reader that sees a new word
        // also sees the count move. (Ordered accesses rather than fences, which ThreadSanitizer
        // cannot follow; on x86 they cost the same plain moves.)
        for (std::size_t i = 0; i < kWords; ++i)
            words[i].store (raw[i], std::memory_order_release);
        sequence.store (count + 2, std::memory_order_release);
    }

    /** Any thread: the last whole publication. */
    Record read() const noexcept
    {
        std::array<std::uint32_t, kWords> raw {};
        for (;;)
        {
            const auto before = sequence.load (std::memory_order_acquire);
            // Acquire loads keep the second look at the count behind every word.
            for (std::size_t i = 0; i < kWords; ++i)
                raw[i] = words[i].load (std::memory_order_acquire);
            if ((before & 1u) == 0 && sequence.load (std::memory_order_relaxed) == before)
                break;
        }
        Record record;
        std::memcpy (static_cast<void*> (&record), raw.data(), sizeof (Record));
        return record;
    }

private:
    std::atomic<std::uint32_t> sequence { 0 };
    std::array<std::atomic<std::uint32_t>, kWords> words {};
};
} // namespace rigforge
