/*
 * Parses the featured JSON document into result groups, one per usable pick. The raw text first
 * passes guards on nesting depth and number length, and the root must be an object holding an
 * "items" array. Each pick is read into a base record, and its "variants" (or else "models") array
 * into variant records that take missing fields from the base. The base itself becomes the only
 * variant when none is usable. A model address is used at most once across the whole document,
 * compared without case, and picks stop once maxResults groups are kept.
 */
#include "online/Tone3000FeaturedDocument.h"

#include "online/Tone3000Text.h"
#include "platform/UntrustedText.h"

namespace rigforge
{
using namespace tone3000json;

namespace
{
struct PickReader
{
    juce::String siteAddress;

    // Text fields pass through normaliseTone3000Text. The two addresses below are read raw and
    // made absolute against the site address instead.
    juce::String text (const juce::var& object, const char* key) const { return normaliseTone3000Text (textOf (object, key)); }

    Tone3000ModelInfo read (const juce::var& object) const
    {
        Tone3000ModelInfo info;
        info.id = text (object, "id");
        info.title = text (object, "title");
        info.creatorName = text (object, "creatorName");
        info.modelName = text (object, "modelName");
        info.description = text (object, "description");
        info.gear = text (object, "gear");
        info.size = text (object, "size");
        info.makesSummary = text (object, "makesSummary");
        info.tagsSummary = text (object, "tagsSummary");
        info.downloadsCount = countOf (object, "downloadsCount");
        info.favoritesCount = countOf (object, "favoritesCount");
        info.modelsCount = countOf (object, "modelsCount");
        info.toneUrl = absoluteTone3000Url (textOf (object, "toneUrl"), siteAddress);
        info.modelUrl = absoluteTone3000Url (textOf (object, "modelUrl"), siteAddress);
        return info;
    }
};

void fillEmpty (juce::String& field, const juce::String& from)
{
    if (field.isEmpty())
        field = from;
}

// A count below zero takes the value it is given from elsewhere: the pick's count for a variant,
// or the number of variants for a group.
void fillNegative (int& count, int from)
{
    if (count < 0)
        count = from;
}

/** A variant takes what it lacks from its pick, except its own name and address. */
void inheritFromPick (Tone3000ModelInfo& variant, const Tone3000ModelInfo& base)
{
    fillEmpty (variant.title, base.title);
    fillEmpty (variant.creatorName, base.creatorName);
    fillEmpty (variant.description, base.description);
    fillEmpty (variant.gear, base.gear);
    fillEmpty (variant.size, base.size);
    fillEmpty (variant.makesSummary, base.makesSummary);
    fillEmpty (variant.tagsSummary, base.tagsSummary);
    fillEmpty (variant.toneUrl, base.toneUrl);
    fillNegative (variant.downloadsCount, base.downloadsCount);
    fillNegative (variant.favoritesCount, base.favoritesCount);
    fillNegative (variant.modelsCount, base.modelsCount);
}

int maxResultsOf (const juce::var& root)
{
    const auto value = root.getProperty ("maxResults", {});
    // A missing or non-numeric value counts as 0 and is raised to 1, so a document without
    // maxResults shows a single pick. A value of 200 is lowered to 80.
    const int count = value.isInt() || value.isInt64() || value.isDouble() ? countOf (root, "maxResults") : 0;
    return juce::jlimit (1, kMaxTone3000FeaturedPicks, count);
}

void finishGroup (Tone3000ResultGroupInfo& group)
{
    // front() needs at least one variant; this is only called once the group has one. Size labels
    // keep first-seen order and get a capital first letter, so "standard" and "Standard" give the
    // single label "Standard".
    const auto& first = group.variants.front();
    fillEmpty (group.title, first.title);
    fillEmpty (group.creatorName, first.creatorName);
    fillEmpty (group.description, first.description);
    fillEmpty (group.gear, first.gear);
    fillEmpty (group.toneUrl, first.toneUrl);
    fillNegative (group.modelsCount, static_cast<int> (group.variants.size()));
    for (const auto& variant : group.variants)
    {
        const auto size = variant.size.trim();
        const auto label = size.substring (0, 1).toUpperCase() + size.substring (1);
        if (label.isNotEmpty() && ! group.sizeLabels.contains (label))
            group.sizeLabels.add (label);
    }
}
} // namespace

std::vector<Tone3000ResultGroupInfo> readTone3000FeaturedDocument (const juce::String& text, const juce::String& siteAddress,
                                                                   const juce::String& path, juce::String& error,
                                                                   int& variantCount)
{
    error = {};
    variantCount = 0;
    // Both limits are checked on the raw text, so juce::JSON::parse is only given documents within
    // them.
    if (! jsonNestingWithin (text))
    {
        error = "Featured list JSON nests too deeply: " + path;
        return {};
    }
    if (! jsonNumbersFit (text))
    {
        error = "Featured list JSON holds a number too long to read: " + path;
        return {};
    }
    juce::var root;
    const auto parsed = juce::JSON::parse (text, root);
    if (parsed.failed())
    {
        error = "Featured list JSON parse failed (" + parsed.getErrorMessage() + "): " + path;
        return {};
    }
    if (! root.isObject())
    {
        error = "Featured list JSON root is not an object: " + path;
        return {};
    }
    if (root.getDynamicObject() == nullptr)
    {
        error = "Featured list root object is invalid.";
        return {};
    }
    const auto items = root.getProperty ("items", {});
    if (! items.isArray())
    {
        error = "Featured list must contain an 'items' array.";
        return {};
    }
    const auto* picks = items.getArray();
    if (picks == nullptr)
    {
        error = "Featured list items are unavailable.";
        return {};
    }

    const auto maxResults = maxResultsOf (root);
    const PickReader reader { siteAddress };
    juce::StringArray usedAddresses;
    const auto isUsed = [&usedAddresses] (const juce::String& address) { return usedAddresses.contains (address, true); };
    std::vector<Tone3000ResultGroupInfo> groups;
    int picksWithoutId = 0;

    for (const auto& pick : *picks)
    {
        // Only kept groups count towards the limit. Picks skipped for lacking a usable address do
        // not use up maxResults.
        if (static_cast<int> (groups.size()) >= maxResults)
            break;
        if (! pick.isObject())
            continue;

        auto base = reader.read (pick);
        // Picks without an id are numbered among themselves, so the second id-less pick is
        // "featured-2" wherever it stands in the list.
        if (base.id.isEmpty())
            base.id = "featured-" + juce::String (++picksWithoutId);
        fillEmpty (base.title, "Featured Model");
        fillEmpty (base.creatorName, "Featured");
        auto group = Tone3000ResultGroupInfo::startedFrom (base.id, base);

        auto variants = pick.getProperty ("variants", {});
        if (! variants.isArray())
            variants = pick.getProperty ("models", {});
        if (const auto* elements = variants.getArray())
        {
            // k counts accepted variants only. For a pick with id "p" whose first variant repeats
            // an earlier address, the next accepted variant is named "p-variant-1".
            int k = 1;
            for (const auto& element : *elements)
            {
                if (! element.isObject())
                    continue;
                auto variant = reader.read (element);
                inheritFromPick (variant, base);
                // Inheritance never supplies an address, so a variant without its own modelUrl is
                // dropped, as is one whose address an earlier variant or pick already took.
                if (variant.modelUrl.isEmpty() || isUsed (variant.modelUrl))
                    continue;
                if (variant.id.isEmpty())
                    variant.id = base.id + "-variant-" + juce::String (k);
                usedAddresses.add (variant.modelUrl);
                group.variants.push_back (variant);
                ++k;
            }
        }
        // The pick's own address is used only when no variant was accepted, and only if no earlier
        // group has taken it.
        if (group.variants.empty() && base.modelUrl.isNotEmpty() && ! isUsed (base.modelUrl))
        {
            usedAddresses.add (base.modelUrl);
            group.variants.push_back (base);
        }
        if (group.variants.empty())
            continue;

        finishGroup (group);
        variantCount += static_cast<int> (group.variants.size());
        groups.push_back (std::move (group));
    }

    // The error is set only when no group was kept.
    if (groups.empty())
        error = "Featured list is empty or missing downloadable model URLs.";
    return groups;
}
} // namespace rigforge
