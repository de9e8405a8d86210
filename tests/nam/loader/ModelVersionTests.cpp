/*
 * Tests the model-version helpers: parseVersion splits a text into major, minor and patch numbers,
 * and checkVersion accepts, warns about or rejects a version. The parse cases show that leading
 * whitespace and any text after the third number are tolerated. Missing, non-numeric, negative or
 * overlong components throw, with the whole text quoted in the message. The range test captures
 * stderr around each checkVersion call, so a warning and an exception can both be checked for the
 * same version.
 */
#include <gtest/gtest.h>

#include "nam/loader/ModelVersion.h"

using nam::checkVersion;
using nam::parseVersion;

namespace
{
TEST (ModelVersion, ParsesThreeComponents)
{
    struct Case
    {
        const char* text;
        int major, minor, patch;
    };
    // Each case gives the text and the three numbers expected from it; "0.5.4-beta" and
    // "0.6.0\nrest" parse as if the suffix were absent.
    const Case cases[] = { { "0.5.4", 0, 5, 4 }, { "0.5.4-beta", 0, 5, 4 }, { " 1.22.333", 1, 22, 333 }, { "0.6.0\nrest", 0, 6, 0 } };
    for (const auto& c : cases)
    {
        const auto v = parseVersion (c.text);
        EXPECT_EQ (v.major, c.major) << c.text;
        EXPECT_EQ (v.minor, c.minor) << c.text;
        EXPECT_EQ (v.patch, c.patch) << c.text;
    }
}

TEST (ModelVersion, MalformedTextsFailWithTheirMessages)
{
    // The inner catch checks the message and rethrows, so EXPECT_THROW still sees the exception
    // and its type; without the rethrow the outer expectation would fail.
    EXPECT_THROW (
        try { parseVersion ("0.5"); } catch (const std::invalid_argument& e) {
            EXPECT_STREQ (e.what(), "Invalid version string: 0.5");
            throw;
        },
        std::invalid_argument);
    EXPECT_THROW (
        try { parseVersion ("0.x.1"); } catch (const std::invalid_argument& e) {
            EXPECT_STREQ (e.what(), "Invalid version string: 0.x.1");
            throw;
        },
        std::invalid_argument);
    EXPECT_THROW (
        try { parseVersion ("0.-1.0"); } catch (const std::invalid_argument& e) {
            EXPECT_STREQ (e.what(), "Negative version component: 0.-1.0");
            throw;
        },
        std::invalid_argument);
    // A component this long throws out_of_range, not invalid_argument, so it is caught by its own
    // type.
    EXPECT_THROW (
        try { parseVersion ("0.99999999999.0"); } catch (const std::out_of_range& e) {
            EXPECT_STREQ (e.what(), "Version string out of range: 0.99999999999.0");
            throw;
        },
        std::out_of_range);
}

TEST (ModelVersion, SupportedRange)
{
    const std::string earliest = ". The earliest supported version is 0.5.0. Try either converting the model to a more recent "
                                 "version, or update your version of the NAM plugin.";
    const std::string latest = ". The latest fully-supported version is 0.6.0";
    struct Case
    {
        const char* version;
        std::string error; // empty: loads
    };
    // 0.5.0 through 0.6.3 load; 0.4.9 gets the earliest-version message; 0.7.0 and 1.0.0 both get
    // the latest-version message.
    const Case cases[] = {
        { "0.5.0", "" },
        { "0.5.9", "" },
        { "0.6.0", "" },
        { "0.6.3", "" },
        { "0.4.9", "Model config is an unsupported version 0.4.9" + earliest },
        { "0.7.0", "Model config is an unsupported version 0.7.0" + latest },
        { "1.0.0", "Model config is an unsupported version 1.0.0" + latest },
    };
    for (const auto& c : cases)
    {
        // Capture starts before the call and is read after it, so a warning printed by
        // checkVersion lands in warning and not in the test log.
        testing::internal::CaptureStderr();
        std::string error;
        try
        {
            checkVersion (c.version);
        }
        catch (const std::runtime_error& e)
        {
            error = e.what();
        }
        const auto warning = testing::internal::GetCapturedStderr();
        EXPECT_EQ (error, c.error) << c.version;
        // Only 0.6.3, newer than 0.6.0 but still accepted, prints the partial-support warning;
        // every other case, including the rejected ones, must print nothing.
        if (std::string (c.version) == "0.6.3")
            EXPECT_EQ (warning, "Model config is a partially-supported version 0.6.3. The latest fully-supported version is 0.6.0. "
                                "Continuing with partial support.\n");
        else
            EXPECT_EQ (warning, "") << c.version;
    }
}
} // namespace
