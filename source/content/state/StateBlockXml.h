#pragma once

// The binary wrapper around a state document, as JUCE's plug-in shells store it: the magic
// number "VC2!", the text's length (32-bit little-endian), the XML as single-line UTF-8 text and
// a zero byte. Reading checks what a host or a file hands back before JUCE's parser sees it:
// text that is not strict UTF-8 or nests too deeply reads as no document.

#include <memory>

#include <juce_core/juce_core.h>

namespace rigforge
{
/** The document in a block; nothing for a block without the wrapper, or whose text is not
    strict UTF-8, nests elements too deeply or is not XML. The text is what the declared length
    covers within the block, up to a zero byte. */
std::unique_ptr<juce::XmlElement> readStateBlockXml (const void* data, std::size_t sizeInBytes);

/** Replaces `block` with the wrapped document (the bytes JUCE's AudioProcessor::copyXmlToBinary writes). */
void writeStateBlockXml (const juce::XmlElement& document, juce::MemoryBlock& block);
} // namespace rigforge
