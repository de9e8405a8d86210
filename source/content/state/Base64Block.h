#pragma once

// Byte blocks stored as text in JUCE's Base64 form ("<size>.<characters>", as written by
// juce::MemoryBlock::toBase64Encoding), decoded without trusting the size the text declares.

#include <juce_core/juce_core.h>

namespace rigforge
{
/** Decodes `text` into `block`. A declared size that is negative or larger than the characters
    can hold (a damaged file must not make us allocate gigabytes) gives an empty block and false.
    Otherwise behaves like juce::MemoryBlock::fromBase64Encoding: invalid characters are skipped,
    so damaged text may give a partial block. */
bool decodeBase64Block (const juce::String& text, juce::MemoryBlock& block);
} // namespace rigforge
