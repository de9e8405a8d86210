// The results browser's texts: list lines cut by characters, display titles, variant labels and
// the one-line summary of a tone.

#include <gtest/gtest.h>

#include "online/Tone3000Grouping.h"
#include "ui/Tone3000ResultsText.h"

namespace rigforge
{
namespace
{
juce::String utf8 (const char* text) { return juce::String (juce::CharPointer_UTF8 (text)); }

// The limit counts characters, and an over-long text keeps three characters fewer than the limit
// so that the three dots fill it: with 68, a 70-character text keeps 65 and ends at exactly 68.
TEST (Tone3000ResultsText, ListTextCutsToTheLimitInCharacters)
{
    const auto a64 = juce::String::repeatedString ("A", 64);
    const auto seventy = a64 + " " + juce::String::repeatedString ("B", 5); // character 65 is a space
    ASSERT_EQ (seventy.length(), 70);
    // Keeping 65 would end on the space in position 65; the expected text drops that trailing
    // space, leaving 64 A's plus the dots, 67 characters in all.
    EXPECT_EQ (fitTone3000ListText (seventy, 68), a64 + "...");

    const auto letters = juce::String::repeatedString ("x", 70);
    EXPECT_EQ (fitTone3000ListText (letters, 68), letters.substring (0, 65) + "...");
    // A text exactly at the limit comes back whole, while one character more (69) is cut to the
    // same 65 plus dots as the 70-character text.
    EXPECT_EQ (fitTone3000ListText (letters.substring (0, 68), 68), letters.substring (0, 68)); // at the limit: whole
    EXPECT_EQ (fitTone3000ListText (letters.substring (0, 69), 68), letters.substring (0, 65) + "...");

    // Two-byte and three-byte characters count as one each.
    const auto accents = juce::String::repeatedString (utf8 ("\xc3\xa9"), 70);
    // These 70 characters take two bytes each, yet they are cut at 65 characters exactly like
    // plain letters, so the count is by characters, not by bytes.
    const auto fitted = fitTone3000ListText (accents, 68);
    EXPECT_EQ (fitted, juce::String::repeatedString (utf8 ("\xc3\xa9"), 65) + "...");
    const auto notes = juce::String::repeatedString (utf8 ("\xe2\x99\xaa"), 68);
    // 68 three-byte characters are 204 bytes but only 68 characters, so they fit the limit and
    // come back untouched.
    EXPECT_EQ (fitTone3000ListText (notes, 68), notes);
}

TEST (Tone3000ResultsText, ListTextIsOneCleanLine)
{
    struct Case { juce::String in; int limit; juce::String out; };
    // Runs of spaces, tabs and line breaks become one space and the ends are trimmed, and only
    // then is the limit applied: "ab  cd efgh" becomes "ab cd efgh", its first three characters
    // "ab " end on a space, and that space is dropped, giving "ab...".
    for (const auto& c : std::vector<Case> { { "  Plexi\r\nlead\tchannel  ", 60, "Plexi lead channel" },
                                             { "a     b", 60, "a b" },
                                             { "\r\n\t", 60, "" },
                                             { "abcdefgh", 6, "abc..." },
                                             { "ab  cd efgh", 6, "ab..." } })
        EXPECT_EQ (fitTone3000ListText (c.in, c.limit), c.out) << c.in;
}

// Builds a model with only title, model name and size set; the size defaults to empty.
Tone3000ModelInfo model (const juce::String& title, const juce::String& name, const juce::String& size = {})
{
    Tone3000ModelInfo m;
    m.title = title;
    m.modelName = name;
    m.size = size;
    return m;
}

TEST (Tone3000ResultsText, DisplayTitleAddsTheModelNameOnlyWhenItSaysMore)
{
    struct Case { Tone3000ModelInfo in; juce::String out; };
    // The title is trimmed, and an empty one becomes "Featured Model". The model name is added
    // after " - " only when, trimmed and ignoring case, it differs from the title and is not a
    // placeholder word such as "n/a" or "None".
    for (const auto& c : std::vector<Case> { { model ("  Plexi  ", ""), "Plexi" },
                                             { model ("", ""), "Featured Model" },
                                             { model ("", "Crunch"), "Featured Model - Crunch" },
                                             { model ("Plexi", "plexi"), "Plexi" },
                                             { model ("Plexi", " PLEXI "), "Plexi" },
                                             { model ("Plexi", " Crunch "), "Plexi - Crunch" },
                                             { model ("Plexi", "n/a"), "Plexi" },
                                             { model ("Plexi", "None"), "Plexi" } })
        EXPECT_EQ (tone3000DisplayTitle (c.in), c.out) << c.in.title << " / " << c.in.modelName;
}

TEST (Tone3000ResultsText, VariantLabelIsSizeAndOwnNameElseTheTitle)
{
    const auto longName = juce::String::repeatedString ("n", 70);
    const auto longTitle = juce::String::repeatedString ("t", 80);
    struct Case { Tone3000ModelInfo in; juce::String out; };
    // A size, capitalised, comes first and is followed by the model name when that name says more
    // than the title. Without a useful size the name stands alone, and without either the title
    // does. The long cases come to 61 characters ("Lite - ", 51 kept, three dots) and 60
    // characters (57 kept, three dots).
    for (const auto& c : std::vector<Case> {
             { model ("Plexi", "", "standard"), "Standard" },
             { model ("Plexi", "Crunch", "lite"), "Lite - Crunch" },
             { model ("Plexi", "Crunch", ""), "Crunch" },
             { model ("Plexi", "plexi", "feather"), "Feather" },
             { model ("Plexi", "plexi", ""), "Plexi" },
             { model ("Plexi", "", "n/a"), "Plexi" },
             { model ("", "", ""), "Featured Model" },
             { model ("Plexi", longName, "lite"), "Lite - " + longName.substring (0, 51) + "..." },
             { model (longTitle, "", ""), longTitle.substring (0, 57) + "..." } })
        EXPECT_EQ (tone3000VariantLabel (c.in), c.out) << c.in.title << " / " << c.in.modelName;
}

Tone3000ResultGroupInfo groupOf (std::vector<Tone3000ModelInfo> variants)
{
    // Every variant gets the same tone URL, so that the two variants in the test below fold into
    // one group ("2 models"); the first group is returned.
    for (auto& v : variants)
        v.toneUrl = "https://example.invalid/tone";
    return buildTone3000ResultGroups (variants).front();
}

TEST (Tone3000ResultsText, MetaLineJoinsThePartsThatExist)
{
    auto base = model ("Plexi", "", "lite");
    base.creatorName = " Bob ";
    base.gear = "amp";
    base.downloadsCount = 0;
    base.favoritesCount = -1;
    base.tagsSummary = "rock, blues";
    auto second = base;
    second.size = "standard";
    // The creator is trimmed, sizes are capitalised and joined by ", ", and a negative favourites
    // count drops "fav" while a zero download count still shows as "0 dl". Parts are joined by two
    // spaces, a bar and two spaces.
    EXPECT_EQ (tone3000MetaLine (groupOf ({ base, second })), "Bob  |  amp  |  Lite, Standard  |  2 models  |  0 dl  |  rock, blues");

    struct Case { int downloads, favourites; juce::String counts; };
    // A negative count is left out and zero is kept; when both counts are negative, the counts
    // part disappears altogether.
    for (const auto& c : std::vector<Case> { { 0, -1, "0 dl" }, { 12, 3, "12 dl / 3 fav" }, { -1, 5, "5 fav" },
                                             { -1, -1, "" }, { 0, 0, "0 dl / 0 fav" } })
    {
        auto m = model ("Plexi", "", "");
        m.creatorName = "unknown"; // a placeholder word: left out
        m.gear = "pedal";
        m.makesSummary = "Marshall";
        m.tagsSummary = "ignored when there are makes";
        m.downloadsCount = c.downloads;
        m.favoritesCount = c.favourites;
        // With one model and no size there is neither a sizes part nor a model count, so only the
        // gear, the counts and the makes remain.
        const auto expected = c.counts.isEmpty() ? juce::String ("pedal  |  Marshall") : "pedal  |  " + c.counts + "  |  Marshall";
        EXPECT_EQ (tone3000MetaLine (groupOf ({ m })), expected) << c.downloads << " " << c.favourites;
    }
}
} // namespace
} // namespace rigforge
