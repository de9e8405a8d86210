#include "online/Tone3000ModelCheck.h"

#include <cstring>

#include "content/assets/HostModelBuilder.h"

namespace rigforge
{
namespace
{
constexpr int kQuotedCharacters = 120;
constexpr juce::int64 kQuotedBytes = 4096;

/** The start of the file on one line when it is text, empty when it is not. */
juce::String quotedStart (const juce::File& file)
{
    juce::MemoryBlock start;
    if (auto stream = file.createInputStream())
        stream->readIntoMemoryBlock (start, kQuotedBytes);
    const auto* bytes = static_cast<const char*> (start.getData());
    const auto size = static_cast<int> (start.getSize());
    if (size == 0 || std::memchr (bytes, 0, start.getSize()) != nullptr)
        return {};
    // The first bytes may end inside a multi-byte character: up to three bytes are cut off.
    int length = size;
    while (length > 1 && length > size - 4 && ! juce::CharPointer_UTF8::isValidString (bytes, length))
        --length;
    if (! juce::CharPointer_UTF8::isValidString (bytes, length))
        return {};
    // One line without control characters: the status line is printed on terminals too.
    juce::String text;
    bool lastWasSpace = true;
    for (const auto c : juce::String::fromUTF8 (bytes, length))
    {
        const bool space = c < 0x20 || c == 0x7f || c == ' ';
        if (! space)
            text << juce::String::charToString (c);
        else if (! lastWasSpace)
            text << " ";
        lastWasSpace = space;
    }
    text = text.trimEnd();
    return text.length() > kQuotedCharacters ? text.substring (0, kQuotedCharacters) + "..." : text;
}
} // namespace

juce::String tone3000ModelProblem (const juce::File& file)
{
    // The same build the model load thread runs, at a fixed format: a file that passes here plays.
    const auto built = buildModelForHost (file.getFullPathName(), wordsFor (AssetKind::model), HostFormat {});
    if (built.model != nullptr)
        return {};
    const auto quoted = quotedStart (file);
    const juce::String prefix (wordsFor (AssetKind::model).failurePrefix);
    return "Download is not a NAM model: "
           + (quoted.isNotEmpty() ? "\"" + quoted + "\"" : built.failure.fromFirstOccurrenceOf (prefix, false, false));
}
} // namespace rigforge
