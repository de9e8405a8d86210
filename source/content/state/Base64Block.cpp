/*
 * Decodes JUCE's size-prefixed Base64 text after checking that the declared size fits the
 * characters that follow the dot.
 */
#include "content/state/Base64Block.h"

namespace rigforge
{
bool decodeBase64Block (const juce::String& text, juce::MemoryBlock& block)
{
    block.reset();
    const int dot = text.indexOfChar ('.');
    if (dot <= 0)
        return false;

    const auto sizeText = text.substring (0, dot);
    if (! sizeText.containsOnly ("0123456789") || sizeText.length() > 10)
        return false;

    // Each character carries six bits.
    const auto characters = (juce::int64) (text.length() - dot - 1);
    const auto declaredSize = sizeText.getLargeIntValue();
    // Example: eight characters carry 48 bits, so a declared size of up to 7 bytes (6 plus a slack
    // of one) is accepted.
    if (declaredSize > (characters * 6) / 8 + 1)
        return false;

    return block.fromBase64Encoding (text);
}
} // namespace rigforge
