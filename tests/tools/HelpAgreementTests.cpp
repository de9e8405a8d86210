// rigforge-render's --help, the README and the manual page describe the same options: a player
// who reads one finds every option the others name.

#include <set>

#include <gtest/gtest.h>

#include "support/RenderToolRun.h"

namespace
{
using namespace rigforge::test;

/** Every long option ("--name") in a text; the manual page writes its dashes as "\-". */
std::set<std::string> optionsIn (juce::String text)
{
    // The manual page's "\-" becomes "-" first, so its "\-\-tail" is found as "--tail".
    text = text.replace ("\\-", "-");
    std::set<std::string> options;
    // The search resumes two characters on, so "---x" is still seen once, as a match whose name
    // "-x" is rejected.
    for (int at = text.indexOf ("--"); at >= 0; at = text.indexOf (at + 2, "--"))
    {
        // The name runs only over lowercase letters and dashes: "--default-model," gives
        // "default-model", "--set key=value" gives "set", and a bare "--" or "--Tail" gives an
        // empty name that is skipped.
        const auto name = text.substring (at + 2).initialSectionContainingOnly ("abcdefghijklmnopqrstuvwxyz-");
        if (name.isNotEmpty() && ! name.startsWith ("-") && juce::CharacterFunctions::isLetter (name[0]))
            options.insert ("--" + name.trimCharactersAtEnd ("-").toStdString());
    }
    return options;
}

juce::String sourceFile (const char* path)
{
    // Reads from the source tree; an unreadable file gives an empty string and so no options,
    // which the count assertions in the tests catch.
    return juce::File (RIGFORGE_SOURCE_DIR).getChildFile (path).loadFileAsString();
}

/** The README's sections on the tool and the online library (not the capture tool's, between them). */
juce::String readmeOnTheTool()
{
    const auto readme = sourceFile ("README.md");
    // Opening headings are kept and closing ones dropped; a missing opening heading gives an empty
    // slice, while a missing closing heading lets the slice run to the end of the README.
    return readme.fromFirstOccurrenceOf ("## rigforge-render", true, false).upToFirstOccurrenceOf ("## Capturing your own amplifier", false, false)
           + readme.fromFirstOccurrenceOf ("## The online library", true, false).upToFirstOccurrenceOf ("## User guide", false, false);
}

TEST (HelpAgreement, TheReadmeNamesEveryOptionOfTheHelp)
{
    const auto help = runRenderTool ({ "--help" }, false);
    ASSERT_EQ (help.exitCode, 0);
    const auto inHelp = optionsIn (help.output);
    // A floor on the count, so a help text that yields few or no options cannot pass the loops
    // below vacuously.
    ASSERT_GT (inHelp.size(), 30u);
    // Help options may also be named from the README's Building section on; the reverse check
    // below reads only the tool's own sections.
    const auto inReadme = optionsIn (readmeOnTheTool() + sourceFile ("README.md").fromFirstOccurrenceOf ("## Building", true, false));
    for (const auto& option : inHelp)
        EXPECT_TRUE (inReadme.count (option) == 1) << option << " is in --help but not in the README";
    for (const auto& option : optionsIn (readmeOnTheTool()))
        EXPECT_TRUE (inHelp.count (option) == 1) << option << " is in the README's rigforge-render sections but not in --help";
}

TEST (HelpAgreement, TheManualPageNamesOnlyOptionsOfTheHelp)
{
    const auto inHelp = optionsIn (runRenderTool ({ "--help" }, false).output);
    const auto inManual = optionsIn (sourceFile ("packaging/man/rigforge-render.1.in"));
    ASSERT_GT (inManual.size(), 10u);
    // The manual page must be a subset of the help, not all of it; only the six options listed
    // below are required in it.
    for (const auto& option : inManual)
        EXPECT_TRUE (inHelp.count (option) == 1) << option << " is in the manual page but not in --help";
    for (const auto* everyday : { "--tail", "--quiet", "--version", "--help", "--set", "--state" })
        EXPECT_TRUE (inManual.count (everyday) == 1) << everyday << " is missing from the manual page";
}

TEST (HelpAgreement, TheHelpGivesEachKnobItsUnitAndWhereTheWindowShowsIt)
{
    const auto help = juce::String (runRenderTool ({ "--help" }, false).output);
    auto lineFor = [&help] (const juce::String& id)
    {
        // Returns the first line whose trimmed start is the id followed by a space, so "input"
        // does not match a longer id that merely begins with it; an empty string when none
        // matches.
        for (const auto& line : juce::StringArray::fromLines (help))
            if (line.trimStart().startsWith (id + " "))
                return line;
        return juce::String();
    };
    // Each expected text gives the range or values, the default and where the window shows the
    // knob; the reverb mode row checks only where it is shown.
    const std::pair<const char*, const char*> rows[] = {
        { "katana_boost", "0 to 1 (knob), default 0.3; BOOST pedal: BOOST knob" },
        { "katana_on", "0 or 1, default 0; BOOST pedal: switch" },
        { "klon_gain", "0 to 1 (knob), default 0.3; GOLD DRIVE pedal: GAIN knob" },
        { "aqua_feedback", "0 to 0.8 (knob), default 0.3; DELAY pedal: FDBK knob" },
        { "vidov_trem_rate", "0 to 1 (knob), default 0.3; TREM pedal: RATE knob" },
        { "vidov_reverb_mode", "; REVERB pedal: mode buttons" },
        { "bloom", "0 to 1 (knob), default 0; SWEETEN knob" },
        { "input", "-24 to 24 dB, default 0; IN knob" },
        { "cab_trim", "-18 to 12 dB, default 0; CAB knob" },
        { "eq_low", "-20 to 20 dB, default 0; EQ 150Hz fader" },
        { "noiseGateThresholdDb", "-60 to -30 dB, default -50; cog menu: Amp noise reduction threshold" },
    };
    for (const auto& [id, expected] : rows)
        EXPECT_TRUE (lineFor (id).contains (expected)) << id << ": " << lineFor (id);
}

// Every help option must appear in both the README's capture section and the manual page, and
// every manual option in the help; options named only in the README are not checked.
TEST (HelpAgreement, TheCaptureToolsHelpReadmeAndManualPageNameTheSameOptions)
{
    const auto help = runCaptureTool ({ "--help" }, false);
    ASSERT_EQ (help.exitCode, 0);
    const auto inHelp = optionsIn (help.output);
    // At least 14 options, so an empty or short help cannot pass the loops vacuously.
    ASSERT_GE (inHelp.size(), 14u);
    const auto readme = sourceFile ("README.md").fromFirstOccurrenceOf ("## Capturing your own amplifier", true, false)
                            .upToFirstOccurrenceOf ("## The online library", false, false);
    const auto inReadme = optionsIn (readme);
    const auto inManual = optionsIn (sourceFile ("packaging/man/rigforge-capture.1.in"));
    for (const auto& option : inHelp)
    {
        EXPECT_TRUE (inReadme.count (option) == 1) << option << " is in --help but not in the README";
        EXPECT_TRUE (inManual.count (option) == 1) << option << " is in --help but not in the manual page";
    }
    for (const auto& option : inManual)
        EXPECT_TRUE (inHelp.count (option) == 1) << option << " is in the manual page but not in --help";
}
} // namespace
