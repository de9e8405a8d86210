#pragma once

// What the search prompt offers and how its answers become a search request: the quick-start
// presets, the sort, gear and size choices, and the rule by which a typed key is stored. Plain
// functions, so every mapping is checked without a window.

#include <juce_core/juce_core.h>

#include "content/RigState.h"
#include "online/Tone3000Records.h"

namespace rigforge
{
/** The prompt's answers as the user left them: the texts of its fields and boxes. */
struct Tone3000SearchAnswers
{
    bool hasTokenField = false;
    juce::String token;
    juce::String query;
    juce::String quickStart { "Custom" };
    juce::String sort { "Auto" };
    juce::String gear { "Any" };
    juce::String size { "Any" };
};

namespace tone3000form
{
inline constexpr const char* kAny = "Any";
inline constexpr const char* kAuto = "Auto";
inline constexpr const char* kCustom = "Custom";
inline constexpr int kResultsPageSize = 25;

juce::StringArray quickStartItems();
juce::StringArray sortItems();
juce::StringArray gearItems();
juce::StringArray sizeItems();

/** The sort box's text for a request's sort value: "" -> "Auto", unknown values -> "Trending". */
juce::String sortText (const juce::String& sortValue);
/** The request's sort value for a box text: "Auto" (and anything unknown) -> "". */
juce::String sortValue (const juce::String& boxText);

/** Fills the parts the user left empty (query, gear, sort) from a quick-start preset. */
void applyQuickStart (const juce::String& preset, Tone3000SearchRequest& request);

/** The request the answers ask for: page 1 of the results' page size. */
Tone3000SearchRequest buildRequest (const Tone3000SearchAnswers& answers);

/** The initial box texts for a request: sort by the table, gear and size, "Any" when empty. */
Tone3000SearchAnswers answersFor (const Tone3000SearchRequest& request);

/** The token the answers give: the field's trimmed text when the prompt had one, else the
    trimmed stored token. */
juce::String chosenToken (const Tone3000SearchAnswers& answers, const juce::String& storedToken);
} // namespace tone3000form

/** The stored key, trimmed (read under the state lock). */
juce::String storedTone3000Token (RigState& rig);

/** Stores a key as the login does: a key that differs from the stored one forgets both session
    tokens (they belong to the old key); the same key keeps them. A key with control characters
    is refused (false) and nothing changes. */
bool storeTone3000Token (RigState& rig, const juce::String& token);
} // namespace rigforge
