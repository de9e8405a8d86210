/*
 * Runs a search against the service in two stages. normaliseRequest cleans the request, then
 * searchTone3000 sends one authorised "/tones/search" call through the shared client and hands the
 * answer to parseTone3000SearchResponse. That method reads the tones and issues one "/models" call
 * per tone through appendModelsOfTone. Every call blocks, so the result list grows tone by tone,
 * and a cancelled transfer or cancel scope stops it between tones. Every path through
 * searchTone3000 leaves a status message in the client's rig state.
 */
#include "online/Tone3000Search.h"

#include "online/Tone3000Text.h"

namespace rigforge
{
using namespace tone3000json;

namespace
{
// Each tone adds at most this many models, because only page "1" of "/models" is ever requested.
constexpr const char* kModelsPageSize = "25";
} // namespace

Tone3000SearchRequest Tone3000Search::normaliseRequest (const Tone3000SearchRequest& request)
{
    Tone3000SearchRequest normalised;
    normalised.query = request.query.trim();
    // Gear becomes a hyphenated lower-case slug, so " Full Rig " becomes "full-rig"; query keeps
    // its case and is only trimmed.
    normalised.gear = request.gear.trim().toLowerCase().replace (" ", "-");
    normalised.size = request.size.trim().toLowerCase();
    normalised.sort = request.sort.trim().toLowerCase();
    // A page of 0 or below becomes 1. A page size of 40 becomes 25, and 0 becomes 1.
    normalised.page = juce::jmax (1, request.page);
    normalised.pageSize = juce::jlimit (1, kMaxPageSize, request.pageSize);
    // An empty sort is chosen from the query: query "clean" gives "best-match", and no query gives
    // "trending".
    if (normalised.sort.isEmpty())
        normalised.sort = normalised.query.isNotEmpty() ? "best-match" : "trending";
    return normalised;
}

std::vector<Tone3000ModelInfo> Tone3000Search::searchTone3000 (const Tone3000SearchRequest& request, juce::String& error,
                                                               Tone3000PageInfo& page)
{
    // The outputs are cleared first, so a failed call never leaves an earlier search's error or
    // pagination behind.
    error = {};
    page = {};
    const auto normalised = normaliseRequest (request);

    juce::StringPairArray query;
    query.set ("page", juce::String (normalised.page));
    query.set ("page_size", juce::String (normalised.pageSize));
    query.set ("sort", normalised.sort);
    // Optional filters are left out of the query string entirely when empty, rather than sent
    // blank.
    if (normalised.query.isNotEmpty())
        query.set ("query", normalised.query);
    if (normalised.gear.isNotEmpty())
        query.set ("gear", normalised.gear);
    if (normalised.size.isNotEmpty())
        query.set ("size", normalised.size);

    juce::String answer, requestError;
    int status = 0;
    // When the request fails, the status bar and the error both carry the request's own message,
    // or a generic text when it gave none.
    if (! client.getTone3000Authorised ("/tones/search", query, answer, status, requestError))
    {
        client.rigState().setStatusMessage (requestError.isNotEmpty() ? "Tone3000 search failed: " + requestError
                                                                      : juce::String ("Tone3000 search failed"));
        error = requestError.isNotEmpty() ? requestError : juce::String ("Request failed");
        return {};
    }

    // The parser sets error and page itself. The status message below counts only the models that
    // survived filtering.
    auto models = parseTone3000SearchResponse (answer, normalised, error, page);
    const auto count = static_cast<int> (models.size());
    if (count == 0)
        client.rigState().setStatusMessage ("Tone3000: no downloadable NAM models matched this filter");
    else
        client.rigState().setStatusMessage ("Tone3000: found " + juce::String (count) + " downloadable NAM model"
                                            + (count == 1 ? "" : "s"));
    return models;
}

void Tone3000Search::readTone3000Pagination (const juce::var& object, int requestPage, Tone3000PageInfo& page)
{
    readTone3000PaginationObject (object, requestPage, page);
}

std::vector<Tone3000ModelInfo> Tone3000Search::parseTone3000SearchResponse (const juce::String& text,
                                                                            const Tone3000SearchRequest& request,
                                                                            juce::String& error, Tone3000PageInfo& page)
{
    // The site address is read once and used to make relative tone and model addresses absolute.
    const auto siteAddress = client.siteAddress();
    auto tones = readTone3000SearchPage (text, request, siteAddress, error, page);
    // One model-list request per tone: a page longer than the one asked for is cut to it.
    const auto pageSize = static_cast<size_t> (juce::jlimit (1, kMaxPageSize, request.pageSize));
    if (tones.size() > pageSize)
        tones.resize (pageSize);
    std::vector<Tone3000ModelInfo> models;
    for (const auto& tone : tones)
    {
        // Cancellation is checked before each tone's request. A cancel mid-page stops further
        // requests and returns the models gathered so far instead of nothing.
        const auto* scope = Tone3000Cancel::currentScope();
        if (client.transfersCancelled() || (scope != nullptr && scope->isCancelled()))
            break;
        appendModelsOfTone (tone, request, siteAddress, models);
    }
    return models;
}

void Tone3000Search::appendModelsOfTone (const Tone3000ToneRecord& tone, const Tone3000SearchRequest& request,
                                         const juce::String& siteAddress, std::vector<Tone3000ModelInfo>& models)
{
    juce::StringPairArray query;
    query.set ("tone_id", tone.id);
    query.set ("page", "1");
    query.set ("page_size", kModelsPageSize);
    // A per-tone failure's message is discarded, so one tone's failure never becomes the search's
    // error.
    juce::String answer, ignoredError;
    int status = 0;
    // A tone whose models cannot be had is left out; the rest of the page still counts.
    if (client.getTone3000Authorised ("/models", query, answer, status, ignoredError))
        appendTone3000ModelsPage (answer, tone, request, siteAddress, models);
}
} // namespace rigforge
