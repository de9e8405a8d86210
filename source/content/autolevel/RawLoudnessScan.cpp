#include "content/autolevel/RawLoudnessScan.h"

#include <charconv>
#include <cmath>
#include <string>
#include <string_view>

#include "content/assets/RegularFile.h"

namespace rigforge::autolevel
{
namespace
{
constexpr std::string_view kLoudnessKey = "\"loudness\"";

enum class Search
{
    found,
    notFound,
    /** The text ends inside the number or before it: the next chunk decides. */
    needMore,
};

bool isJsonSpace (char c) noexcept
{
    return c == ' ' || c == '\t' || c == '\n' || c == '\r';
}

/** Looks at the text after one occurrence of the key. */
Search readValueAfterKey (std::string_view text, size_t afterKey, bool atEndOfFile, float& value)
{
    const auto colon = text.find (':', afterKey);
    if (colon == std::string_view::npos)
        return atEndOfFile ? Search::notFound : Search::needMore;

    auto start = colon + 1;
    while (start < text.size() && isJsonSpace (text[start]))
        ++start;

    double parsed = 0.0;
    const auto* first = text.data() + start;
    const auto* last = text.data() + text.size();
    const auto [end, error] = std::from_chars (first, last, parsed);
    if (error != std::errc() || end == first)
        return start == text.size() && ! atEndOfFile ? Search::needMore : Search::notFound;
    // A number that runs to the end of the text may go on in the next chunk.
    if (end == last && ! atEndOfFile)
        return Search::needMore;
    if (! std::isfinite ((float) parsed))
        return Search::notFound;
    value = (float) parsed;
    return Search::found;
}

/** Every occurrence of the key in turn, so that an unusable first one does not hide a later one. */
Search searchText (std::string_view text, bool atEndOfFile, float& value)
{
    for (auto key = text.find (kLoudnessKey); key != std::string_view::npos; key = text.find (kLoudnessKey, key + 1))
    {
        const auto outcome = readValueAfterKey (text, key + kLoudnessKey.size(), atEndOfFile, value);
        if (outcome != Search::notFound)
            return outcome;
    }
    return Search::notFound;
}
} // namespace

std::optional<float> scanRawLoudness (const juce::String& path)
{
    if (! isRegularFile (path))
        return std::nullopt;
    const juce::File file (path);
    juce::FileInputStream stream (file);
    if (stream.failedToOpen())
        return std::nullopt;

    std::string text;
    std::string chunk ((size_t) kLoudnessScanChunkBytes, '\0');
    for (;;)
    {
        const int read = stream.read (chunk.data(), kLoudnessScanChunkBytes);
        const bool atEndOfFile = read <= 0 || stream.isExhausted();
        if (read > 0)
            text.append (chunk.data(), (size_t) read);

        float value = 0.0f;
        if (searchText (text, atEndOfFile, value) == Search::found)
            return value;
        if (atEndOfFile)
            return std::nullopt;
        // The carry-over keeps a key, or a number, that the chunk boundary cut in two.
        if (text.size() > (size_t) kLoudnessScanCarryBytes)
            text.erase (0, text.size() - (size_t) kLoudnessScanCarryBytes);
    }
}
} // namespace rigforge::autolevel
