#pragma once

// The last search the header bar's result windows showed, kept so that "Search" can reopen its
// results and the prompt can start from its values. Lives as long as the header bar; not saved.

#include <vector>

#include "online/Tone3000Records.h"

namespace rigforge
{
struct Tone3000SearchCache
{
    juce::String query, gear, size, sort;
    int page = 1;
    int pageSize = 50;
    std::vector<Tone3000ModelInfo> models;
    juce::String selectedKey;
    bool hasMore = false;
    int nextPage = 2;

    void clear() { *this = {}; }

    /** The cached request (query, gear, size, sort and paging values). */
    Tone3000SearchRequest request() const { return { query, gear, size, sort, page, pageSize }; }
    void storeRequest (const Tone3000SearchRequest& r)
    {
        query = r.query;
        gear = r.gear;
        size = r.size;
        sort = r.sort;
        page = r.page;
        pageSize = r.pageSize;
    }
};
} // namespace rigforge
