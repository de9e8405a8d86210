#pragma once

// How the result windows fetch pages: the first page of a search (skipping pages that hold no
// downloadable models) and the pages after it, each from a counter. Blocking; the results
// browser runs them on its worker thread with their own copies of the request.

#include <functional>
#include <mutex>

#include "online/Tone3000Records.h"

namespace rigforge
{
/** One blocking search call, as the processor's `searchTone3000`. */
using Tone3000SearchCall = std::function<std::vector<Tone3000ModelInfo> (const Tone3000SearchRequest&, juce::String& error,
                                                                         Tone3000PageInfo& page)>;

struct Tone3000FetchedPage
{
    std::vector<Tone3000ModelInfo> models;
    bool hasMore = false;
    int nextPage = 2;
};

/** Searches from the request's page on until a page brings models, the service reports no more
    pages, or a call fails; the result is the last call's. A service whose next page does not
    move forward, or that reports only empty pages for longer than `kMaxEmptyPages`, ends the
    walk as if it had no more pages, so a faulty answer can never keep the worker looping. */
Tone3000FetchedPage fetchFirstTone3000Page (const Tone3000SearchCall& search, Tone3000SearchRequest request,
                                            juce::String& error);

inline constexpr int kMaxEmptyPages = 20;

/** The page counter behind "Load 12 More": each call asks for the counter's page, counts on by
    one and then takes the page the service says comes next. A failed call keeps its page for
    the next try; a next page that does not move forward ends the results. Safe to call from any
    thread. */
class Tone3000NextPageCounter
{
public:
    explicit Tone3000NextPageCounter (int firstPage) : counter (firstPage) {}

    Tone3000FetchedPage fetchNext (const Tone3000SearchCall& search, Tone3000SearchRequest request, juce::String& error);

    /** Where the next call starts (the first page's fetch tells it where it stopped). */
    void setNextPage (int page);
    int nextPage() const;

private:
    mutable std::mutex lock;
    int counter;
};
} // namespace rigforge
