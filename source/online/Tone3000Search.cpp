#include "online/Tone3000Search.h"

#include "online/Tone3000Text.h"

namespace rigforge
{
using namespace tone3000json;

namespace
{
constexpr const char* kModelsPageSize = "25";

bool containsAddress (const std::vector<Tone3000ModelInfo>& models, const juce::String& address)
{
    for (const auto& model : models)
        if (model.modelUrl.equalsIgnoreCase (address))
            return true;
    return false;
}

/** The fields a tone gives every one of its models. */
Tone3000ModelInfo readTone (const juce::var& tone, const juce::String& siteAddress)
{
    Tone3000ModelInfo info;
    info.title = textOf (tone, "title");
    info.description = textOf (tone, "description");
    info.gear = textOf (tone, "gear");
    info.makesSummary = nameListOf (tone, "makes");
    info.tagsSummary = nameListOf (tone, "tags");
    info.downloadsCount = countOf (tone, "downloads_count");
    info.favoritesCount = countOf (tone, "favorites_count");
    info.modelsCount = countOf (tone, "models_count");
    info.toneUrl = textOf (tone, "url");
    if (info.toneUrl.startsWith ("/"))
        info.toneUrl = siteAddress + info.toneUrl;
    info.creatorName = textOf (tone.getProperty ("user", {}), "username");
    if (info.creatorName.isEmpty())
        info.creatorName = textOf (tone, "creator_name");
    if (info.title.isEmpty())
        info.title = "Untitled Tone";
    if (info.creatorName.isEmpty())
        info.creatorName = "Unknown Creator";
    return info;
}
} // namespace

Tone3000SearchRequest Tone3000Search::normaliseRequest (const Tone3000SearchRequest& request)
{
    Tone3000SearchRequest normalised;
    normalised.query = request.query.trim();
    normalised.gear = request.gear.trim().toLowerCase().replace (" ", "-");
    normalised.size = request.size.trim().toLowerCase();
    normalised.sort = request.sort.trim().toLowerCase();
    normalised.page = juce::jmax (1, request.page);
    normalised.pageSize = juce::jlimit (1, kMaxPageSize, request.pageSize);
    if (normalised.sort.isEmpty())
        normalised.sort = normalised.query.isNotEmpty() ? "best-match" : "trending";
    return normalised;
}

std::vector<Tone3000ModelInfo> Tone3000Search::searchTone3000 (const Tone3000SearchRequest& request, juce::String& error,
                                                               Tone3000PageInfo& page)
{
    error = {};
    page = {};
    const auto normalised = normaliseRequest (request);

    juce::StringPairArray query;
    query.set ("page", juce::String (normalised.page));
    query.set ("page_size", juce::String (normalised.pageSize));
    query.set ("sort", normalised.sort);
    if (normalised.query.isNotEmpty())
        query.set ("query", normalised.query);
    if (normalised.gear.isNotEmpty())
        query.set ("gear", normalised.gear);
    if (normalised.size.isNotEmpty())
        query.set ("size", normalised.size);

    juce::String answer, requestError;
    int status = 0;
    if (! client.getTone3000Authorised ("/tones/search", query, answer, status, requestError))
    {
        client.rigState().setStatusMessage (requestError.isNotEmpty() ? "Tone3000 search failed: " + requestError
                                                                      : juce::String ("Tone3000 search failed"));
        error = requestError.isNotEmpty() ? requestError : juce::String ("Request failed");
        return {};
    }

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
    auto current = pageValueOf (object, "current_page");
    const auto next = pageValueOf (object, "next_page");
    if (current < 1)
        current = juce::jmax (1, requestPage);
    auto last = pageValueOf (object, "last_page");
    if (last <= 0)
        last = pageValueOf (object, "total_pages");
    if (last <= 0)
        last = pageValueOf (object, "page_count");

    if (object.hasProperty ("has_more"))
        page.hasMore = static_cast<bool> (object.getProperty ("has_more", false));
    else if (next > 0)
        page.hasMore = true;
    else if (last > 0)
        page.hasMore = current < last;

    page.currentPage = current;
    page.nextPage = next >= 1 ? next : current + 1;
}

std::vector<Tone3000ModelInfo> Tone3000Search::parseTone3000SearchResponse (const juce::String& text,
                                                                            const Tone3000SearchRequest& request,
                                                                            juce::String& error, Tone3000PageInfo& page)
{
    error = {};
    const auto requestPage = juce::jmax (1, request.page);
    page = { requestPage, requestPage + 1, false };

    const auto parsed = juce::JSON::parse (text);
    if (! parsed.isObject())
    {
        error = "Invalid JSON response";
        return {};
    }
    if (parsed.getDynamicObject() == nullptr)
    {
        error = "Malformed response object";
        return {};
    }
    const auto data = parsed.getProperty ("data", {});
    if (! data.isArray())
    {
        error = "Response missing data array";
        return {};
    }
    const auto* tones = data.getArray();
    if (tones == nullptr)
    {
        error = "Response data array unavailable";
        return {};
    }

    page.hasMore = tones->size() >= juce::jmax (1, request.pageSize);
    for (const auto* key : { "meta", "pagination" })
    {
        const auto pagination = parsed.getProperty (key, {});
        if (pagination.isObject())
            readTone3000Pagination (pagination, requestPage, page);
    }

    const auto siteAddress = client.siteAddress();
    std::vector<Tone3000ModelInfo> models;
    for (const auto& tone : *tones)
    {
        const auto toneId = textOf (tone, "id");
        const auto platform = textOf (tone, "platform").toLowerCase();
        if (toneId.isEmpty() || ! (platform.isEmpty() || platform == "nam"))
            continue;
        appendModelsOfTone (readTone (tone, siteAddress), toneId, request, models);
    }
    return models;
}

void Tone3000Search::appendModelsOfTone (const Tone3000ModelInfo& tone, const juce::String& toneId,
                                         const Tone3000SearchRequest& request, std::vector<Tone3000ModelInfo>& models)
{
    juce::StringPairArray query;
    query.set ("tone_id", toneId);
    query.set ("page", "1");
    query.set ("page_size", kModelsPageSize);
    juce::String answer, ignoredError;
    int status = 0;
    // A tone whose models cannot be had is left out; the rest of the page still counts.
    if (! client.getTone3000Authorised ("/models", query, answer, status, ignoredError))
        return;
    const auto parsed = juce::JSON::parse (answer);
    const auto* entries = parsed.isObject() ? parsed.getProperty ("data", {}).getArray() : nullptr;
    if (entries == nullptr)
        return;

    const auto siteAddress = client.siteAddress();
    for (const auto& entry : *entries)
    {
        auto modelUrl = textOf (entry, "model_url");
        if (modelUrl.isEmpty())
            continue;
        if (modelUrl.startsWith ("/"))
            modelUrl = siteAddress + modelUrl;
        if (containsAddress (models, modelUrl))
            continue;
        const auto size = textOf (entry, "size").toLowerCase();
        if (request.size.isNotEmpty() && request.size != size)
            continue;

        auto model = tone;
        const auto modelId = textOf (entry, "id");
        model.id = toneId + ":" + (modelId.isNotEmpty() ? modelId : juce::String (models.size() + 1));
        model.modelName = textOf (entry, "name");
        model.size = size;
        model.modelUrl = modelUrl;
        models.push_back (model);
    }
}
} // namespace rigforge
