#pragma once

// The service's search answers read into records, apart from the requests that fetch them: one
// "/tones/search" page into its tones and pagination, and one "/models" page into the
// downloadable models of a tone.

#include <vector>

#include "online/Tone3000Records.h"

namespace rigforge
{
/** One tone of a search page: its id and the fields it gives each of its models. */
struct Tone3000ToneRecord
{
    juce::String id;
    Tone3000ModelInfo fields;
};

/** The tones of one "/tones/search" answer for a normalised request, skipping those without an
    id or for another platform; empty with the error set when the answer is not a page. */
std::vector<Tone3000ToneRecord> readTone3000SearchPage (const juce::String& text, const Tone3000SearchRequest& request,
                                                        const juce::String& siteAddress, juce::String& error,
                                                        Tone3000PageInfo& page);

/** Pagination from one "meta" or "pagination" object, over what `page` holds already. */
void readTone3000PaginationObject (const juce::var& object, int requestPage, Tone3000PageInfo& page);

/** Appends the models of one "/models" answer for `tone`: those with an address not yet in
    `models` and of the requested size, if any. An answer that is not a page adds nothing. */
void appendTone3000ModelsPage (const juce::String& text, const Tone3000ToneRecord& tone,
                               const Tone3000SearchRequest& request, const juce::String& siteAddress,
                               std::vector<Tone3000ModelInfo>& models);
} // namespace rigforge
