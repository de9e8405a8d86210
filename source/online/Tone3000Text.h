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
/** An answer's bytes as text: empty unless they are strict UTF-8 without NUL bytes (JSON is
    UTF-8; anything else would reach JUCE's strings malformed). */
juce::String answerText (const void* data, std::size_t size);
/** The JSON value of a text from outside; void when it is not JSON, nests too deeply for the
    parser's recursion or holds an integer too long for it. */
juce::var parseAnswer (const juce::String& text);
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
