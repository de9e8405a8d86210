// The search prompt's answers turned into a request: the quick-start presets, the sort table in
// both directions, the initial box texts, and how a typed key is stored.

#include <gtest/gtest.h>

#include "online/Tone3000Search.h"
#include "online/Tone3000SearchForm.h"

namespace rigforge
{
namespace
{
// Builds the answers the prompt would hand over. Size defaults to "Any", so most cases need only
// four texts, and every other answer field keeps its default.
Tone3000SearchAnswers answers (const char* quickStart, const char* query, const char* gear, const char* sort,
                               const char* size = "Any")
{
    Tone3000SearchAnswers a;
    a.quickStart = quickStart;
    a.query = query;
    a.gear = gear;
    a.sort = sort;
    a.size = size;
    return a;
}

// Each case traces buildRequest. A preset fills query, gear and sort only where the answer was
// left empty, "Any" or "Auto". A typed query is trimmed and kept, a chosen gear such as Pedal
// beats the preset's Amp, and a chosen sort replaces the preset's. Size "Any" becomes an empty
// size, while other sizes pass through as their box text.
TEST (Tone3000SearchForm, QuickStartFillsOnlyWhatWasLeftEmpty)
{
    // Each case pairs its answers with the request fields expected from them. An empty text means
    // that field stays empty.
    struct Case
    {
        Tone3000SearchAnswers in;
        const char *query, *gear, *sort, *size;
    };
    const Case cases[] = {
        { answers ("Clean Amps", "", "Any", "Auto"), "clean", "Amp", "best-match", "" },
        { answers ("Clean Amps", "  twin reverb ", "Any", "Auto"), "twin reverb", "Amp", "best-match", "" },
        { answers ("High Gain", "", "Pedal", "Auto"), "high gain", "Pedal", "best-match", "" },
        { answers ("High Gain", "", "Any", "Newest", "Lite"), "high gain", "Amp", "newest", "Lite" },
        { answers ("Edge Of Breakup", "", "Any", "Auto"), "edge of breakup", "Amp", "best-match", "" },
        { answers ("Trending Amps", "", "Any", "Auto"), "", "Amp", "trending", "" },
        { answers ("Pedals", "fuzz", "Any", "Oldest"), "fuzz", "Pedal", "oldest", "" },
        { answers ("Full Rigs", "", "Any", "Auto", "Nano"), "", "Full Rig", "trending", "Nano" },
        { answers ("Custom", "", "Any", "Auto"), "", "", "", "" },
        { answers ("Custom", "   ", "IR", "Most Downloaded", "Custom"), "", "IR", "downloads-all-time", "Custom" },
    };
    for (const auto& c : cases)
    {
        SCOPED_TRACE (c.in.quickStart + " / " + c.in.query + " / " + c.in.gear + " / " + c.in.sort);
        const auto request = tone3000form::buildRequest (c.in);
        EXPECT_EQ (request.query, c.query);
        EXPECT_EQ (request.gear, c.gear);
        EXPECT_EQ (request.sort, c.sort);
        EXPECT_EQ (request.size, c.size);
        // Every case expects page 1 and 25 per page, so neither comes from any answer.
        EXPECT_EQ (request.page, 1);
        EXPECT_EQ (request.pageSize, 25);
    }
}

// sortValue and sortText map between request sort values and box texts. Each table pair must
// round-trip in both directions, and the empty value pairs with "Auto".
TEST (Tone3000SearchForm, SortTableGoesBothWays)
{
    struct Case { const char *value, *text; };
    const Case cases[] = { { "", "Auto" },         { "best-match", "Best Match" }, { "newest", "Newest" },
                           { "oldest", "Oldest" }, { "trending", "Trending" },     { "downloads-all-time", "Most Downloaded" } };
    for (const auto& c : cases)
    {
        EXPECT_EQ (tone3000form::sortText (c.value), c.text) << c.value;
        EXPECT_EQ (tone3000form::sortValue (c.text), c.value) << c.text;
    }
    // Outside the table the two directions are not inverses: an unknown value shows as Trending,
    // while an unknown text maps back to "", which means Auto.
    EXPECT_EQ (tone3000form::sortText ("most-liked"), "Trending") << "a value the box does not know shows as Trending";
    EXPECT_EQ (tone3000form::sortValue ("Whatever"), "");
    // The box order differs from the table above: Trending comes second and Oldest last.
    EXPECT_EQ (tone3000form::sortItems(),
               juce::StringArray ({ "Auto", "Trending", "Best Match", "Newest", "Most Downloaded", "Oldest" }));
}

// Auto leaves sort empty in the request. normaliseRequest then picks best-match when a query is
// present and trending when it is not, so the form does not make that choice itself.
TEST (Tone3000SearchForm, AutoSortLetsTheSearchChooseByQuery)
{
    auto withQuery = tone3000form::buildRequest (answers ("Custom", "plexi", "Any", "Auto"));
    auto withoutQuery = tone3000form::buildRequest (answers ("Custom", "", "Any", "Auto"));
    EXPECT_EQ (withQuery.sort, "");
    EXPECT_EQ (Tone3000Search::normaliseRequest (withQuery).sort, "best-match");
    EXPECT_EQ (Tone3000Search::normaliseRequest (withoutQuery).sort, "trending");
}

// Quick-start begins with Custom, and gear and size begin with Any. These first items are the
// texts answersFor shows for an empty request.
TEST (Tone3000SearchForm, BoxesListTheirItemsInOrder)
{
    EXPECT_EQ (tone3000form::quickStartItems(), juce::StringArray ({ "Custom", "Trending Amps", "Clean Amps", "Edge Of Breakup",
                                                                      "High Gain", "Pedals", "Full Rigs" }));
    EXPECT_EQ (tone3000form::gearItems(), juce::StringArray ({ "Any", "Amp", "Pedal", "Full Rig", "Outboard", "IR" }));
    EXPECT_EQ (tone3000form::sizeItems(), juce::StringArray ({ "Any", "Standard", "Lite", "Feather", "Nano", "Custom" }));
}

// answersFor works the other way, turning a request into the prompt's starting texts.
TEST (Tone3000SearchForm, InitialTextsComeFromTheRequest)
{
    const auto empty = tone3000form::answersFor ({});
    EXPECT_EQ (empty.query, "");
    EXPECT_EQ (empty.quickStart, "Custom");
    EXPECT_EQ (empty.sort, "Auto");
    EXPECT_EQ (empty.gear, "Any");
    EXPECT_EQ (empty.size, "Any");

    // Brace-initialised in field order: query, gear, size, sort, page, pageSize. The size value
    // "lite" shows as its label "Lite", and the sort value shows as its box text.
    const auto filled = tone3000form::answersFor ({ "jcm", "Full Rig", "lite", "downloads-all-time", 3, 25 });
    EXPECT_EQ (filled.query, "jcm");
    EXPECT_EQ (filled.sort, "Most Downloaded");
    EXPECT_EQ (filled.gear, "Full Rig");
    EXPECT_EQ (filled.size, "Lite");
}

// When the prompt has a token field, chosenToken returns the trimmed field text, and a blank field
// gives "". Without the field, the answers' token is ignored and the stored key (second argument)
// is trimmed instead.
TEST (Tone3000SearchForm, TheKeyComesFromTheFieldWhenThePromptHasOne)
{
    Tone3000SearchAnswers withField;
    withField.hasTokenField = true;
    withField.token = "  pasted-key \t";
    EXPECT_EQ (tone3000form::chosenToken (withField, ""), "pasted-key");
    withField.token = "   ";
    EXPECT_EQ (tone3000form::chosenToken (withField, ""), "");

    Tone3000SearchAnswers withoutField;
    withoutField.token = "ignored";
    EXPECT_EQ (tone3000form::chosenToken (withoutField, " stored-key "), "stored-key");
    EXPECT_EQ (tone3000form::chosenToken (withoutField, ""), "");
}

// Each helper takes rig.stateLock for its own scope. session() returns the OnlineSession it read
// under that lock.
class Tone3000TokenStore : public ::testing::Test
{
protected:
    void setStored (const juce::String& key, const juce::String& access, const juce::String& refresh)
    {
        const rigforge::StateLock::ScopedLockType lock (rig.stateLock);
        rig.settings.tone3000ApiToken = key;
        // OnlineSession is brace-initialised with the access token first, then the refresh token.
        rig.onlineSession = { access, refresh };
    }
    OnlineSession session()
    {
        const rigforge::StateLock::ScopedLockType lock (rig.stateLock);
        return rig.onlineSession;
    }
    RigState rig;
};

// A key that differs from the stored one after trimming replaces it trimmed and clears both
// session tokens.
TEST_F (Tone3000TokenStore, ATrimmedNewKeyForgetsTheSession)
{
    setStored ("old-key", "at-1", "rt-1");
    storeTone3000Token (rig, "  new-key \n");
    EXPECT_EQ (storedTone3000Token (rig), "new-key");
    EXPECT_EQ (rig.settings.tone3000ApiToken, "new-key") << "stored trimmed";
    EXPECT_EQ (session().tone3000AccessToken, "");
    EXPECT_EQ (session().tone3000RefreshToken, "");
}

// The comparison uses the trimmed text, so " same-key " counts as unchanged and both session
// tokens are kept.
TEST_F (Tone3000TokenStore, TheSameKeyPastedAgainKeepsTheSession)
{
    setStored ("same-key", "at-1", "rt-1");
    storeTone3000Token (rig, " same-key ");
    EXPECT_EQ (rig.settings.tone3000ApiToken, "same-key");
    EXPECT_EQ (session().tone3000AccessToken, "at-1");
    EXPECT_EQ (session().tone3000RefreshToken, "rt-1");
}
} // namespace
} // namespace rigforge
