#pragma once

// The records in which the online library passes models around: one downloadable model file,
// one tone with its model variants, one search request and where a page of results stands.

#include <limits>
#include <vector>

#include <juce_core/juce_core.h>

namespace rigforge
{
/** One downloadable model file (plain value, copied freely). */
struct Tone3000ModelInfo
{
    juce::String id;
    juce::String title;
    juce::String creatorName;
    juce::String modelName;
    juce::String description;
    juce::String gear;
    juce::String size;
    juce::String makesSummary;
    juce::String tagsSummary;
    int downloadsCount = -1;
    int favoritesCount = -1;
    int modelsCount = -1;
    juce::String toneUrl;
    juce::String modelUrl;
};

/** One tone: the fields of its first model (the base), its key, and every model of it in arrival
    order. */
struct Tone3000ResultGroupInfo : Tone3000ModelInfo
{
    juce::String groupKey;
    std::vector<Tone3000ModelInfo> variants;
    juce::StringArray sizeLabels;

    /** A group whose key is `key` and whose fields are copies of `model`'s, without variants. */
    static Tone3000ResultGroupInfo startedFrom (const juce::String& key, const Tone3000ModelInfo& model);
};

struct Tone3000SearchRequest
{
    juce::String query;
    juce::String gear;
    juce::String size;
    juce::String sort;
    int page = 1;
    int pageSize = 25;
};

struct Tone3000PageInfo
{
    int currentPage = 1;
    int nextPage = 2;
    bool hasMore = false;
};

/** The page after `page`. A service may name any page up to the largest int; past that there is
    no page that could be asked for, so the page itself comes back and callers report no more. */
inline int tone3000PageAfter (int page) noexcept
{
    return page < std::numeric_limits<int>::max() ? page + 1 : page;
}
} // namespace rigforge
