#pragma once

// What `rigforge-render library search|featured` print: one JSON object with the page and the
// groups, each group with its fields and its variants, under the records' own field names.

#include "online/Tone3000Records.h"

namespace rigforge::render
{
juce::var modelInfoToJson (const Tone3000ModelInfo& model);
juce::var groupToJson (const Tone3000ResultGroupInfo& group);
/** {"page", "nextPage", "hasMore", "groups"} */
juce::String resultsToJson (const Tone3000PageInfo& page, const std::vector<Tone3000ResultGroupInfo>& groups);
} // namespace rigforge::render
