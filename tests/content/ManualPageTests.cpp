// The user guide in resources/manual: one self-contained page in the window's colours that
// covers every control of the window and the offline tool.

#include <gtest/gtest.h>

#include <juce_core/juce_core.h>

namespace
{
// The page is read from the source tree. If it is missing the string is empty, so the first
// assertion fails instead of the checks running on nothing.
juce::String manualPage()
{
    return juce::File (RIGFORGE_SOURCE_DIR).getChildFile ("resources/manual/index.html").loadFileAsString();
}

TEST (ManualPage, isSelfContainedWithoutScriptsOrOutsideResources)
{
    // Lowercased so each forbidden token is found in any case, for example "<SCRIPT".
    const auto page = manualPage().toLowerCase();
    ASSERT_TRUE (page.startsWith ("<!doctype html>"));
    // Each of these tokens would load a script, a stylesheet or a remote resource, so none may
    // appear.
    for (const char* forbidden : { "<script", "src=", "<link", "@import", "url(", "http://", "https://" })
        EXPECT_FALSE (page.contains (forbidden)) << forbidden;
}

TEST (ManualPage, usesTheWindowsPalette)
{
    const auto page = manualPage().toLowerCase();
    // The palette colours are checked in lowercase because the page text was lowercased above.
    for (const char* colour : { "#181a1f", "#c4d0e8", "#6ab8f5" })
        EXPECT_TRUE (page.contains (colour)) << colour;
}

TEST (ManualPage, explainsEveryControlOfTheWindowAndTheTool)
{
    // This page text is not lowercased, so each topic must appear with exactly the case given.
    const auto page = manualPage();
    // "BB&gt;KL" and "KL&gt;BB" are written in HTML-escaped form because the raw page text is
    // searched, not its rendered text.
    const char* const topics[] = {
        "AMP", "CAB", "IN", "OUT", "COMP", "BOOST", "BB", "GOLD DRIVE", "BB&gt;KL", "KL&gt;BB", "CHORUS", "DELAY",
        "TREM", "REVERB", "Photocell", "Harmonic", "Tube", "Plate", "Hall", "Spring", "RESET", "Post-IR", "Pre-NAM",
        "Grav Clean", "Corvex Warm Dark", "IR Voice", "4x12", "SWEETEN", "DEEP", "BRIGHT", "TUNER", "STEREO",
        "PHONES", "Load NAM", "Load Cab", "Clear Cab", "Clear All", "None", "Duzerarazi Zarav", "Lead Push", "Save",
        "Rename", "Delete", "Match Level", "Set Ref", "Apply", "~/Music/Rigforge/Models", "~/Music/Rigforge/IRs",
        "~/Music/Rigforge/NAM Cabs", "rigforge-render --in", "Audio input is muted to avoid feedback loop", "Mute audio input",
        "--tail auto",
    };
    for (const char* topic : topics)
        EXPECT_TRUE (page.contains (topic)) << topic;
}
} // namespace
