/*
 * Reads and writes the wrapped state document. Reading bounds the text by the header's length and
 * the block's end before the strict UTF-8 and nesting checks. Writing patches the length into the
 * header once the text is written.
 */
#include "content/state/StateBlockXml.h"

#include <cstring>

#include "platform/UntrustedText.h"

namespace rigforge
{
namespace
{
constexpr juce::uint32 kMagic = 0x21324356; // "VC2!" read as a little-endian number
constexpr std::size_t kHeaderBytes = 8;
} // namespace

std::unique_ptr<juce::XmlElement> readStateBlockXml (const void* data, std::size_t sizeInBytes)
{
    if (data == nullptr || sizeInBytes <= kHeaderBytes || juce::ByteOrder::littleEndianInt (data) != kMagic)
        return nullptr;
    const auto declared = (std::size_t) juce::ByteOrder::littleEndianInt (static_cast<const char*> (data) + 4);
    const auto* text = static_cast<const char*> (data) + kHeaderBytes;
    // Example: a 20-byte block declaring 100 bytes of text reads only 12, and a zero byte ends the
    // text earlier.
    auto length = std::min (declared, sizeInBytes - kHeaderBytes);
    if (const auto* zero = static_cast<const char*> (std::memchr (text, 0, length)))
        length = (std::size_t) (zero - text);

    juce::String document;
    if (length == 0 || ! decodeUntrustedUtf8 (text, length, document) || ! xmlNestingWithin (document))
        return nullptr;
    return juce::parseXML (document);
}

void writeStateBlockXml (const juce::XmlElement& document, juce::MemoryBlock& block)
{
    block.reset();
    {
        juce::MemoryOutputStream out (block, false);
        out.writeInt ((int) kMagic);
        out.writeInt (0);
        document.writeTo (out, juce::XmlElement::TextFormat().singleLine());
        out.writeByte (0);
    }
    // The length counts the text only, without the header and the closing zero byte.
    const auto length = juce::ByteOrder::swapIfBigEndian ((juce::uint32) (block.getSize() - kHeaderBytes - 1));
    std::memcpy (static_cast<char*> (block.getData()) + 4, &length, sizeof (length));
}
} // namespace rigforge
