#pragma once

// A zero-initialised float array on a 64-byte boundary: the FFT layer needs every buffer it works
// on to share the alignment of the buffers its plans were made with, and SIMD loops like it too.

#include <cstddef>
#include <cstdlib>
#include <cstring>
#include <new>
#include <utility>

namespace rigforge
{
class AlignedFloats
{
public:
    static constexpr std::size_t kAlignment = 64;

    AlignedFloats() = default;
    explicit AlignedFloats (std::size_t count) { allocate (count); }
    ~AlignedFloats() { std::free (storage); }

    AlignedFloats (AlignedFloats&& other) noexcept
        : storage (std::exchange (other.storage, nullptr)), length (std::exchange (other.length, 0)) {}

    AlignedFloats& operator= (AlignedFloats&& other) noexcept
    {
        std::swap (storage, other.storage);
        std::swap (length, other.length);
        return *this;
    }

    AlignedFloats (const AlignedFloats&) = delete;
    AlignedFloats& operator= (const AlignedFloats&) = delete;

    /** Replaces the contents with `count` zeros. Allocates; never call it on the audio thread. */
    void allocate (std::size_t count)
    {
        std::free (std::exchange (storage, nullptr));
        length = 0;
        if (count == 0)
            return;
        const auto bytes = (count * sizeof (float) + kAlignment - 1) / kAlignment * kAlignment;
        storage = static_cast<float*> (std::aligned_alloc (kAlignment, bytes));
        if (storage == nullptr)
            throw std::bad_alloc();
        length = count;
        clear();
    }

    void clear() noexcept
    {
        if (storage != nullptr)
            std::memset (storage, 0, length * sizeof (float));
    }

    float* data() noexcept { return storage; }
    const float* data() const noexcept { return storage; }
    std::size_t size() const noexcept { return length; }
    float& operator[] (std::size_t index) noexcept { return storage[index]; }
    float operator[] (std::size_t index) const noexcept { return storage[index]; }

private:
    float* storage = nullptr;
    std::size_t length = 0;
};
} // namespace rigforge
