#pragma once

// Text rules shared by the search, the featured list and the result windows, and the readers
// that take values out of the service's JSON objects (a non-object reads as empty everywhere).

#include <juce_core/juce_core.h>

namespace rigforge
{
/** Trimmed; the placeholder words ("optional", "none", "n/a", "na", "null", "unknown", "-", in
    any letter case) become empty. */
juce::String normaliseTone3000Text (const juce::String& text);

/** Normalised; a site-relative path (beginning with "/") gets the site address in front. */
juce::String absoluteTone3000Url (const juce::String& text, const juce::String& siteAddress);

/** The display label of a model size: "standard" -> "Standard"; empty stays empty. */
juce::String tone3000SizeLabel (const juce::String& size);

namespace tone3000json
{
/** The property as trimmed text; empty when missing. */
juce::String textOf (const juce::var& object, const juce::Identifier& key);
/** Up to three names from an array property (an object element gives its "name"), joined with ", ". */
juce::String nameListOf (const juce::var& object, const juce::Identifier& key);
/** A number, bool or numeric text as an int; -1 when missing or empty. */
int countOf (const juce::var& object, const juce::Identifier& key);
/** A page number: a number as an int, text read with atoi, anything else 0. */
int pageValueOf (const juce::var& object, const juce::Identifier& key);
} // namespace tone3000json
} // namespace rigforge
