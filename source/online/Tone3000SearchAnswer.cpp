/*
 * Turns the service's JSON answers into records without making any request itself.
 * readTone3000SearchPage checks the shape of a "/tones/search" answer, derives pagination, and
 * keeps the NAM tones, each with the shared fields readTone gives it. appendTone3000ModelsPage
 * expands one tone's "/models" answer into one record per model file. Pagination starts from a
 * guess based on how full the page is, then any "meta" and "pagination" objects override it. The
 * models vector is shared across every tone of a search, so duplicate addresses are dropped across
 * tones, not only within one.
 */
#include "online/Tone3000SearchAnswer.h"

#include "online/Tone3000Text.h"

namespace rigforge
{
using namespace tone3000json;

namespace
{
bool containsAddress (const std::vector<Tone3000ModelInfo>& models, const juce::String& address)
{
    for (const auto& model : models)
        if (model.modelUrl.equalsIgnoreCase (address))
            return true;
    return false;
}

bool isServiceModelAddress (const juce::String& address)
{
    return address.startsWithIgnoreCase ("https://") || address.startsWithIgnoreCase ("http://")
           || (address.startsWith ("/") && ! address.startsWith ("//"));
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
    // A relative tone link such as "/tones/7" is made absolute by prefixing the site address.
    if (info.toneUrl.startsWith ("/"))
        info.toneUrl = siteAddress + info.toneUrl;
    // The creator comes from the nested user's "username" first, then the tone's own
    // "creator_name", then the placeholder below.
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

void readTone3000PaginationObject (const juce::var& object, int requestPage, Tone3000PageInfo& page)
{
    auto current = pageValueOf (object, "current_page");
    const auto next = pageValueOf (object, "next_page");
    // A missing or non-positive "current_page" falls back to the requested page, itself raised to
    // at least 1.
    if (current < 1)
        current = juce::jmax (1, requestPage);
    // The last page is taken from the first positive value among "last_page", "total_pages" and
    // "page_count", in that order.
    auto last = pageValueOf (object, "last_page");
    if (last <= 0)
        last = pageValueOf (object, "total_pages");
    if (last <= 0)
        last = pageValueOf (object, "page_count");

    // An explicit "has_more" wins, then a positive "next_page", then current against last. With
    // none of them, hasMore keeps its earlier value. Example: current 2 and last 5 gives true;
    // current 5 and last 5 gives false.
    if (object.hasProperty ("has_more"))
        page.hasMore = static_cast<bool> (object.getProperty ("has_more", false));
    else if (next > 0)
        page.hasMore = true;
    else if (last > 0)
        page.hasMore = current < last;

    page.currentPage = current;
    // An explicit next page is taken as given. Otherwise it is derived from the current page, and
    // a derived page equal to the current one means no further page.
    if (next >= 1)
        page.nextPage = next;
    else if ((page.nextPage = tone3000PageAfter (current)) == current)
        page.hasMore = false;
}

std::vector<Tone3000ToneRecord> readTone3000SearchPage (const juce::String& text, const Tone3000SearchRequest& request,
                                                        const juce::String& siteAddress, juce::String& error,
                                                        Tone3000PageInfo& page)
{
    error = {};
    const auto requestPage = juce::jmax (1, request.page);
    // Defaults are set before any check, so every error return still reports the requested page.
    page = { requestPage, tone3000PageAfter (requestPage), false };

    const auto parsed = parseAnswer (text);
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

    // This is the first guess: a full page whose next page moves on. With page size 25, 25 tones
    // gives true and 24 gives false.
    page.hasMore = tones->size() >= juce::jmax (1, request.pageSize) && page.nextPage != requestPage;
    // Both keys are read in this order, so when an answer holds both, "pagination" overrides what
    // "meta" set.
    for (const auto* key : { "meta", "pagination" })
    {
        const auto pagination = parsed.getProperty (key, {});
        if (pagination.isObject())
            readTone3000PaginationObject (pagination, requestPage, page);
    }

    std::vector<Tone3000ToneRecord> records;
    for (const auto& tone : *tones)
    {
        const auto toneId = textOf (tone, "id");
        // Platform is compared lower-cased, so "NAM" is kept, and a tone with no platform at all
        // is kept too.
        const auto platform = textOf (tone, "platform").toLowerCase();
        if (toneId.isEmpty() || ! (platform.isEmpty() || platform == "nam"))
            continue;
        records.push_back ({ toneId, readTone (tone, siteAddress) });
    }
    return records;
}

void appendTone3000ModelsPage (const juce::String& text, const Tone3000ToneRecord& tone,
                               const Tone3000SearchRequest& request, const juce::String& siteAddress,
                               std::vector<Tone3000ModelInfo>& models)
{
    const auto parsed = parseAnswer (text);
    // Anything other than an object with a "data" array adds nothing and reports no error.
    const auto* entries = parsed.isObject() ? parsed.getProperty ("data", {}).getArray() : nullptr;
    if (entries == nullptr)
        return;

    for (const auto& entry : *entries)
    {
        auto modelUrl = textOf (entry, "model_url");
        // Only web addresses and site-relative paths: a "file:" address (which names a model we
        // ship) or any other scheme from the service is never fetched.
        if (! isServiceModelAddress (modelUrl))
            continue;
        // Relative addresses are made absolute before the duplicate check, so "/m.nam" and its
        // full form count as the same model.
        if (modelUrl.startsWith ("/"))
            modelUrl = siteAddress + modelUrl;
        if (containsAddress (models, modelUrl))
            continue;
        const auto size = textOf (entry, "size").toLowerCase();
        // request.size is lower-case after normaliseRequest, so a "lite" filter matches an entry
        // size of "Lite".
        if (request.size.isNotEmpty() && request.size != size)
            continue;

        auto model = tone.fields;
        const auto modelId = textOf (entry, "id");
        // Example: tone "t9" with model id "42" gives "t9:42". Without a model id, and with 3
        // models already in the list, it gives "t9:4".
        model.id = tone.id + ":" + (modelId.isNotEmpty() ? modelId : juce::String (models.size() + 1));
        model.modelName = textOf (entry, "name");
        model.size = size;
        model.modelUrl = modelUrl;
        models.push_back (model);
    }
}
} // namespace rigforge
