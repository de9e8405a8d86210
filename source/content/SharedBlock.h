#pragma once

// A block of bytes that is never changed once made, shared by counted reference. Copying one
// copies no bytes and allocates nothing, so the state lock can be held for copying or swapping
// it (the bookmarks every save reads); the bytes are made and freed by whoever holds them last,
// outside the lock.

#include <memory>

#include <juce_core/juce_core.h>

namespace rigforge
{
class SharedBlock
{
public:
    SharedBlock() = default;
    /** Takes the bytes (allocates: not under the state lock). */
    SharedBlock (juce::MemoryBlock bytes) // NOLINT: converts, as the block it stands for would
        : shared (bytes.isEmpty() ? nullptr : std::make_shared<const juce::MemoryBlock> (std::move (bytes)))
    {
    }

    bool isEmpty() const noexcept { return shared == nullptr; }
    const juce::MemoryBlock& bytes() const noexcept { return shared != nullptr ? *shared : empty(); }
    operator const juce::MemoryBlock&() const noexcept { return bytes(); } // NOLINT

    void swapWith (SharedBlock& other) noexcept { shared.swap (other.shared); }

    bool operator== (const SharedBlock& other) const noexcept { return bytes() == other.bytes(); }

private:
    static const juce::MemoryBlock& empty() noexcept
    {
        static const juce::MemoryBlock none;
        return none;
    }

    std::shared_ptr<const juce::MemoryBlock> shared;
};
} // namespace rigforge
