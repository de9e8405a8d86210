#include "online/Tone3000SearchPaging.h"

namespace rigforge
{
Tone3000FetchedPage fetchFirstTone3000Page (const Tone3000SearchCall& search, Tone3000SearchRequest request,
                                            juce::String& error)
{
    Tone3000FetchedPage result;
    for (int calls = 0;; ++calls)
    {
        error = {};
        Tone3000PageInfo page;
        result.models = search (request, error, page);
        result.hasMore = page.hasMore;
        result.nextPage = page.nextPage;
        if (! result.models.empty() || ! page.hasMore || error.isNotEmpty())
            return result;
        if (page.nextPage <= request.page || calls + 1 >= kMaxEmptyPages)
        {
            result.hasMore = false;
            return result;
        }
        request.page = page.nextPage;
    }
}

Tone3000FetchedPage Tone3000NextPageCounter::fetchNext (const Tone3000SearchCall& search, Tone3000SearchRequest request,
                                                        juce::String& error)
{
    {
        const std::lock_guard<std::mutex> guard (lock);
        // Concurrent calls each take a page of their own.
        request.page = counter;
        counter = tone3000PageAfter (counter);
    }
    error = {};
    Tone3000PageInfo page;
    Tone3000FetchedPage result;
    result.models = search (request, error, page);
    if (error.isNotEmpty())
    {
        // A failed call keeps its page, so that a later try asks for the same page again.
        setNextPage (request.page);
        result.nextPage = request.page;
        return result;
    }
    result.nextPage = page.nextPage;
    // A next page that does not move forward would have "Load 12 More" ask for it forever.
    result.hasMore = page.hasMore && page.nextPage > request.page;
    setNextPage (page.nextPage);
    return result;
}

void Tone3000NextPageCounter::setNextPage (int page)
{
    const std::lock_guard<std::mutex> guard (lock);
    counter = page;
}

int Tone3000NextPageCounter::nextPage() const
{
    const std::lock_guard<std::mutex> guard (lock);
    return counter;
}
} // namespace rigforge
