// formatGainDb and the auto-level console line.

#include <gtest/gtest.h>

#include "content/autolevel/AutoLevelFixtures.h"
#include "content/autolevel/ModelAutoLevel.h"
#include "support/ConsoleCapture.h"

namespace
{
using namespace rigforge;
using namespace rigforge::test;

TEST (AutoLevelFormatting, GainsHaveASignAndExactlyOneDecimal)
{
    // Gains round to one decimal, so 4.96 gives +5.0, and 5.35f gives +5.3 because the float lies
    // just below 5.35. Zero, even negative zero, takes a plus sign, while -0.04 keeps its minus
    // though it rounds to 0.0.
    const struct
    {
        float value;
        const char* text;
    } cases[] = {
        { 0.0f, "+0.0 dB" },   { -0.0f, "+0.0 dB" },  { 5.4f, "+5.4 dB" },    { -3.0f, "-3.0 dB" },   { 5.35f, "+5.3 dB" },
        { 12.0f, "+12.0 dB" }, { -18.0f, "-18.0 dB" }, { 0.04f, "+0.0 dB" }, { -0.04f, "-0.0 dB" }, { 4.96f, "+5.0 dB" },
        { -120.0f, "-120.0 dB" },
    };
    for (const auto& c : cases)
        EXPECT_EQ (formatGainDb (c.value), c.text) << c.value;
}

TEST (AutoLevelFormatting, LogLineNamesSourcesAndCabinet)
{
    TemporaryFolder folder;
    const auto model = writeText (folder, "Tweed Deluxe.nam", "{}");

    // The source word follows the flags: with both set the line says blend, with one it names that
    // one, and a default result reports none with n/a for both levels.
    AutoLevelResult blend;
    blend.measured = blend.metadata = true;
    // -20.26 prints as -20.3, the same one-decimal form formatGainDb uses.
    blend.measuredLevelDb = -20.26f;
    blend.metadataLoudnessDb = -18.0f;
    blend.finalGainDb = 3.4f;
    AutoLevelResult measured;
    measured.measured = true;
    measured.measuredLevelDb = -12.0f;
    measured.finalGainDb = -3.1f;
    AutoLevelResult metadata;
    metadata.metadata = true;
    metadata.metadataLoudnessDb = -20.0f;
    metadata.finalGainDb = 4.9f;

    const struct
    {
        juce::String path;
        AutoLevelResult result;
        // Cabinet modes: 1 prints ir, or synthetic-ir when synthetic is set; 2 prints nam; 0
        // prints none; any other value, such as 7, prints unknown.
        int cabMode;
        bool synthetic;
        const char* line;
    } cases[] = {
        { model.getFullPathName(), blend, 1, false,
          "[Rigforge] Model auto-level [Tweed Deluxe.nam] source blend | meta -18.0 dB | meas -20.3 dB | final +3.4 dB | cab ir" },
        { model.getFullPathName(), measured, 1, true,
          "[Rigforge] Model auto-level [Tweed Deluxe.nam] source measured | meta n/a | meas -12.0 dB | final -3.1 dB | cab synthetic-ir" },
        { model.getFullPathName(), metadata, 2, false,
          "[Rigforge] Model auto-level [Tweed Deluxe.nam] source metadata | meta -20.0 dB | meas n/a | final +4.9 dB | cab nam" },
        { "/nonexistent/amp.nam", AutoLevelResult(), 0, false,
          "[Rigforge] Model auto-level [<none>] source none | meta n/a | meas n/a | final +0.0 dB | cab none" },
        { folder.file ("").getFullPathName(), AutoLevelResult(), 7, false,
          "[Rigforge] Model auto-level [<none>] source none | meta n/a | meas n/a | final +0.0 dB | cab unknown" },
    };
    for (const auto& c : cases)
    {
        // A fresh capture for each case keeps the lines apart, and the same line, ending in a
        // newline, must reach both standard error and standard output.
        ConsoleCapture console;
        logAutoLevel (c.path, c.result, c.cabMode, c.synthetic);
        const auto expected = std::string (c.line) + "\n";
        EXPECT_EQ (console.standardError(), expected);
        EXPECT_EQ (console.standardOutput(), expected);
    }
}
} // namespace
