#pragma once

// The online library's search: one page of tones from "/tones/search", then each kept tone's
// model files from "/models", flattened into one record per downloadable model. Blocks; runs on
// the results browser's worker thread.

#include "online/Tone3000Client.h"
#include "online/Tone3000Records.h"
#include "online/Tone3000SearchAnswer.h"

namespace rigforge
{
class Tone3000Search
{
public:
    static constexpr int kMaxPageSize = 25;

    explicit Tone3000Search (Tone3000Client& serviceClient) : client (serviceClient) {}

    /** One page of models; empty on failure with the error set. Sets the status message. */
    std::vector<Tone3000ModelInfo> searchTone3000 (const Tone3000SearchRequest& request, juce::String& error,
                                                   Tone3000PageInfo& page);

    /** Reads one "/tones/search" answer for a normalised request, fetching each tone's models. */
    std::vector<Tone3000ModelInfo> parseTone3000SearchResponse (const juce::String& text, const Tone3000SearchRequest& request,
                                                                juce::String& error, Tone3000PageInfo& page);

    /** Trimmed and lower-cased fields, the page at least 1, the page size within 1...25, and the
        default sort: "best-match" with a query, else "trending". */
    static Tone3000SearchRequest normaliseRequest (const Tone3000SearchRequest& request);

    /** Pagination from one "meta" or "pagination" object, over what `page` holds already. */
    static void readTone3000Pagination (const juce::var& object, int requestPage, Tone3000PageInfo& page);

private:
    void appendModelsOfTone (const Tone3000ToneRecord& tone, const Tone3000SearchRequest& request,
                             const juce::String& siteAddress, std::vector<Tone3000ModelInfo>& models);

    Tone3000Client& client;
};
} // namespace rigforge
