/*
 * Makes the strings the results browser shows. Any text is flattened to one line and cut to a
 * character limit. A model gets a title with its name, a variant gets a label that tells it from
 * its siblings, and a tone gets a metadata line whose missing parts are dropped. These are pure
 * functions of their arguments.
 */
#include "ui/Tone3000ResultsText.h"

#include "online/Tone3000Text.h"

namespace rigforge
{
juce::String fitTone3000ListText (const juce::String& text, int limit)
{
    // Each break or tab becomes one space. The loop repeats because a single replace pass turns
    // three spaces into two; "a\r\n b", for example, becomes "a b" only after two passes.
    auto line = text.replaceCharacters ("\r\n\t", "   ");
    while (line.contains ("  "))
        line = line.replace ("  ", " ");
    line = line.trim();
    if (line.length() <= limit)
        return line;
    // With limit 10 and a 12-character line, this keeps 7 characters, end-trimmed, then adds
    // "...". With a limit below 3, only "..." is left.
    return line.substring (0, juce::jmax (0, limit - 3)).trimEnd() + "...";
}

juce::String tone3000DisplayTitle (const Tone3000ModelInfo& model)
{
    auto result = model.title.trim();
    if (result.isEmpty())
        result = "Featured Model";
    const auto name = normaliseTone3000Text (model.modelName);
    if (name.isNotEmpty() && ! name.equalsIgnoreCase (result))
        result << " - " << name;
    return result;
}

juce::String tone3000VariantLabel (const Tone3000ModelInfo& model)
{
    juce::StringArray parts;
    const auto size = tone3000SizeLabel (model.size);
    if (size.isNotEmpty())
        parts.add (size);
    const auto name = normaliseTone3000Text (model.modelName);
    // A size label comes first; the name is added only when it differs from the title, and it is
    // cut to 54 characters. With neither of these, the label falls back to the display title, cut
    // to 60.
    if (name.isNotEmpty() && ! name.equalsIgnoreCase (model.title))
        parts.add (fitTone3000ListText (name, 54));
    if (! parts.isEmpty())
        return parts.joinIntoString (" - ");
    return fitTone3000ListText (tone3000DisplayTitle (model), 60);
}

namespace
{
juce::String countsPart (int downloads, int favourites)
{
    juce::StringArray counts;
    // A count of -1 is left out; 120 downloads and 5 favourites, for example, give "120 dl / 5
    // fav".
    if (downloads != -1)
        counts.add (juce::String (downloads) + " dl");
    if (favourites != -1)
        counts.add (juce::String (favourites) + " fav");
    return counts.joinIntoString (" / ");
}
} // namespace

juce::String tone3000MetaLine (const Tone3000ResultGroupInfo& group)
{
    juce::StringArray parts;
    parts.add (normaliseTone3000Text (group.creatorName));
    parts.add (normaliseTone3000Text (group.gear));
    parts.add (group.sizeLabels.joinIntoString (", "));
    if (group.variants.size() > 1)
        parts.add (juce::String ((int) group.variants.size()) + " models");
    parts.add (countsPart (group.downloadsCount, group.favoritesCount));
    auto makes = normaliseTone3000Text (group.makesSummary);
    parts.add (makes.isNotEmpty() ? makes : normaliseTone3000Text (group.tagsSummary));
    // Drops the parts that are empty or only whitespace, so that no bare separators remain.
    parts.removeEmptyStrings (true);
    return parts.joinIntoString ("  |  ");
}
} // namespace rigforge
