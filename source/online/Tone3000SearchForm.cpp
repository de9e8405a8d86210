/*
 * Maps between the search prompt's box texts and a Tone3000SearchRequest, and reads or stores the
 * service key under the rig's state lock. The sort and quick-start tables both fill their boxes
 * and drive the lookups, so an entry added to a table changes the box and its mapping together.
 * buildRequest takes the typed answers first and lets a quick-start preset fill only what was left
 * empty. answersFor maps a request back to box texts.
 */
#include "online/Tone3000SearchForm.h"

#include "online/Tone3000Text.h"
#include "platform/UntrustedText.h"

namespace rigforge
{
namespace
{
struct SortChoice
{
    const char* value;
    const char* text;
};

// Box order: the order the sort box lists its items in.
constexpr SortChoice kSortChoices[] = { { "", "Auto" },
                                        { "trending", "Trending" },
                                        { "best-match", "Best Match" },
                                        { "newest", "Newest" },
                                        { "downloads-all-time", "Most Downloaded" },
                                        { "oldest", "Oldest" } };

struct QuickStart
{
    const char* name;
    const char* query;
    const char* gear;
    const char* sort;
};

// "Custom" holds only empty fields, so choosing it fills nothing.
constexpr QuickStart kQuickStarts[] = { { "Custom", "", "", "" },
                                        { "Trending Amps", "", "Amp", "trending" },
                                        { "Clean Amps", "clean", "Amp", "best-match" },
                                        { "Edge Of Breakup", "edge of breakup", "Amp", "best-match" },
                                        { "High Gain", "high gain", "Amp", "best-match" },
                                        { "Pedals", "", "Pedal", "trending" },
                                        { "Full Rigs", "", "Full Rig", "trending" } };

// Filling only empty fields lets a typed query, gear or sort outrank the preset's.
void fillIfEmpty (juce::String& field, const char* preset)
{
    if (field.isEmpty())
        field = preset;
}

juce::String unlessAny (const juce::String& boxText)
{
    // "Any" becomes empty, so the filter is left out of the request.
    return boxText == tone3000form::kAny ? juce::String() : boxText;
}
} // namespace

namespace tone3000form
{
juce::StringArray quickStartItems()
{
    juce::StringArray items;
    for (const auto& preset : kQuickStarts)
        items.add (preset.name);
    return items;
}

juce::StringArray sortItems()
{
    juce::StringArray items;
    for (const auto& choice : kSortChoices)
        items.add (choice.text);
    return items;
}

// These gear texts go into the request as written. normaliseRequest later turns "Full Rig" into
// "full-rig".
juce::StringArray gearItems() { return { "Any", "Amp", "Pedal", "Full Rig", "Outboard", "IR" }; }

juce::StringArray sizeItems() { return { "Any", "Standard", "Lite", "Feather", "Nano", "Custom" }; }

juce::String sortText (const juce::String& value)
{
    for (const auto& choice : kSortChoices)
        if (value == choice.value)
            return choice.text;
    // A sort value not in the table, such as "popular", shows as "Trending".
    return "Trending";
}

juce::String sortValue (const juce::String& boxText)
{
    for (const auto& choice : kSortChoices)
        if (boxText == choice.text)
            return choice.value;
    return {};
}

// Example: preset "Clean Amps" with query "", gear "Any" and sort "Auto" yields "clean", "Amp" and
// "best-match". A typed query "vox" would stay "vox".
void applyQuickStart (const juce::String& preset, Tone3000SearchRequest& request)
{
    // A preset name not in the table leaves the request unchanged.
    for (const auto& quickStart : kQuickStarts)
        if (preset == quickStart.name)
        {
            fillIfEmpty (request.query, quickStart.query);
            fillIfEmpty (request.gear, quickStart.gear);
            fillIfEmpty (request.sort, quickStart.sort);
            return;
        }
}

Tone3000SearchRequest buildRequest (const Tone3000SearchAnswers& answers)
{
    Tone3000SearchRequest request;
    request.query = answers.query.trim();
    // Sort and gear are mapped before the preset is applied, so "Auto" and "Any" become empty and
    // the preset can fill them.
    request.sort = sortValue (answers.sort);
    request.gear = unlessAny (answers.gear);
    request.size = unlessAny (answers.size);
    applyQuickStart (answers.quickStart, request);
    // A built request always starts at page 1.
    request.page = 1;
    request.pageSize = kResultsPageSize;
    return request;
}

Tone3000SearchAnswers answersFor (const Tone3000SearchRequest& request)
{
    Tone3000SearchAnswers answers;
    answers.query = request.query;
    answers.sort = sortText (request.sort);
    // Gear is shown as stored, so a request's "Amp" selects the "Amp" item.
    answers.gear = request.gear.isNotEmpty() ? request.gear : juce::String (kAny);
    const auto sizeLabel = tone3000SizeLabel (request.size);
    answers.size = sizeLabel.isNotEmpty() ? sizeLabel : juce::String (kAny);
    return answers;
}

juce::String chosenToken (const Tone3000SearchAnswers& answers, const juce::String& storedToken)
{
    // A prompt with a token field uses its text even when blank, which overrides the stored key.
    return answers.hasTokenField ? answers.token.trim() : storedToken.trim();
}
} // namespace tone3000form

juce::String storedTone3000Token (RigState& rig)
{
    // The key is copied under the state lock, because other threads may store a new key.
    const rigforge::StateLock::ScopedLockType lock (rig.stateLock);
    return rig.settings.tone3000ApiToken.trim();
}

bool storeTone3000Token (RigState& rig, const juce::String& token)
{
    auto trimmed = token.trim();
    // A key with control characters would become extra request headers.
    if (! isHeaderSafeText (trimmed))
        return false;
    // Declared before the lock, so whatever replaceOnlineKeyLocked moves into it is destroyed
    // after the lock is released.
    OnlineSession forgotten; // freed after the lock, with the replaced key
    const rigforge::StateLock::ScopedLockType lock (rig.stateLock);
    // Storing the same key changes nothing yet still returns true.
    if (trimmed != rig.settings.tone3000ApiToken)
        rig.replaceOnlineKeyLocked (trimmed, forgotten);
    return true;
}
} // namespace rigforge
