#pragma once

// The featured list's document ("featured.json") read into one group per pick, apart from where
// the file lives: the text of the document in, the groups out.

#include <vector>

#include "online/Tone3000Records.h"

namespace rigforge
{
inline constexpr int kMaxTone3000FeaturedPicks = 80;

/** The groups of a featured document, at most its "maxResults" (1...80), each with at least one
    variant whose model address no earlier variant has; empty with the error set (naming `path`
    where the document itself is at fault) when nothing can be shown. Site-relative addresses
    get `siteAddress` in front. `variantCount` is the number of variants in all groups. */
std::vector<Tone3000ResultGroupInfo> readTone3000FeaturedDocument (const juce::String& text, const juce::String& siteAddress,
                                                                   const juce::String& path, juce::String& error,
                                                                   int& variantCount);
} // namespace rigforge
