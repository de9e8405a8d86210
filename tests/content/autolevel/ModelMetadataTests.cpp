// Reading a model file's metadata, and the high-gain test built on it.

#include <sys/stat.h>

#include <gtest/gtest.h>

#include "content/autolevel/AutoLevelFixtures.h"
#include "content/autolevel/ModelAutoLevel.h"

namespace
{
using namespace rigforge;
using namespace rigforge::test;
using nlohmann::json;

// Each call writes into its own temporary folder, so cases never see each other's file, and the
// metadata comes back by value once the read has finished.
ModelMetadata readFromText (const std::string& text)
{
    TemporaryFolder folder;
    return readModelMetadata (writeText (folder, "model.nam", text).getFullPathName());
}

// Serialises the document from gainModelDocument with `metadata` inside it, so every case goes
// through the same write, parse and read path as a model file on disk.
ModelMetadata readFromMetadata (const json& metadata)
{
    return readFromText (gainModelDocument (1.0, metadata).dump());
}

// The two check flags sit two levels deep, under training.settings.ignore_checks and
// training.data.checks.passed, so this case also shows that those paths are followed.
TEST (ModelMetadata, ReadsEveryField)
{
    const auto metadata = readFromMetadata ({
        { "loudness", -18.25 },
        { "tone_type", "crunch" },
        { "gear_type", "amp_head" },
        { "gain", 0.4 },
        { "training", { { "settings", { { "ignore_checks", true } } }, { "data", { { "checks", { { "passed", false } } } } } } },
    });
    EXPECT_TRUE (metadata.hasLoudness);
    EXPECT_FLOAT_EQ (metadata.loudness, -18.25f);
    EXPECT_EQ (metadata.toneType, "crunch");
    EXPECT_EQ (metadata.gearType, "amp_head");
    EXPECT_TRUE (metadata.hasGain);
    EXPECT_FLOAT_EQ (metadata.gain, 0.4f);
    EXPECT_TRUE (metadata.hasIgnoreChecks && metadata.ignoreChecks);
    // hasChecksPassed true with checksPassed false is how a recorded failure differs from a file
    // that records no check result at all.
    EXPECT_TRUE (metadata.hasChecksPassed && ! metadata.checksPassed);
}

// Loudness and gain share one number rule. Integers (including 4294967296, which needs more than
// 32 bits), doubles and booleans (as 1 and 0) are read. Strings, null, arrays and objects leave
// the has-flag false and the value at 0.
TEST (ModelMetadata, NumbersMayBeIntegersDoublesOrBooleans)
{
    const struct
    {
        json value;
        bool read;
        float expected;
    } cases[] = {
        { -20, true, -20.0f },      { 4294967296LL, true, 4294967296.0f }, { -17.5, true, -17.5f }, { true, true, 1.0f },
        { false, true, 0.0f },      { "-18", false, 0.0f },              { nullptr, false, 0.0f }, { json::array ({ -18 }), false, 0.0f },
        { json::object(), false, 0.0f },
    };
    for (const auto& c : cases)
    {
        // The same value goes under both keys, so any difference between the two readers shows up
        // within a single case.
        const auto metadata = readFromMetadata ({ { "loudness", c.value }, { "gain", c.value } });
        EXPECT_EQ (metadata.hasLoudness, c.read) << c.value.dump();
        EXPECT_EQ (metadata.hasGain, c.read) << c.value.dump();
        EXPECT_FLOAT_EQ (metadata.loudness, c.expected) << c.value.dump();
        EXPECT_FLOAT_EQ (metadata.gain, c.expected) << c.value.dump();
    }
}

// Strings and booleans are stricter than numbers: a number is not taken as a tone or gear name,
// and 1 is not taken as true, even though a boolean is taken as a number.
TEST (ModelMetadata, WrongTypesAreIgnored)
{
    const auto metadata = readFromMetadata ({
        { "tone_type", 3 },
        { "gear_type", json::array ({ "amp" }) },
        { "training", { { "settings", { { "ignore_checks", 1 } } }, { "data", { { "checks", { { "passed", "yes" } } } } } } },
    });
    EXPECT_TRUE (metadata.toneType.isEmpty());
    EXPECT_TRUE (metadata.gearType.isEmpty());
    EXPECT_FALSE (metadata.hasIgnoreChecks);
    EXPECT_FALSE (metadata.hasChecksPassed);

    // A training value that is not an object gives neither flag, instead of failing the whole
    // read.
    const auto trainingNotAnObject = readFromMetadata ({ { "training", "none" } });
    EXPECT_FALSE (trainingNotAnObject.hasIgnoreChecks || trainingNotAnObject.hasChecksPassed);
}

// Every failure to open or parse a file gives default metadata rather than an error; the lambda
// checks all four flags and both strings.
TEST (ModelMetadata, UnreadableFilesGiveEmptyMetadata)
{
    const auto expectEmpty = [] (const ModelMetadata& metadata, const char* what)
    {
        EXPECT_FALSE (metadata.hasLoudness || metadata.hasGain || metadata.hasIgnoreChecks || metadata.hasChecksPassed) << what;
        EXPECT_TRUE (metadata.toneType.isEmpty() && metadata.gearType.isEmpty()) << what;
    };
    expectEmpty (readFromText ("{ \"metadata\": { \"loudness\": -20, "), "truncated JSON");
    expectEmpty (readFromText ("[ { \"metadata\": { \"loudness\": -20 } } ]"), "root not an object");
    expectEmpty (readFromText ("{ \"metadata\": [ -20 ] }"), "metadata not an object");
    expectEmpty (readFromText (""), "empty file");
    // The length argument keeps the leading NUL byte, which the const char* constructor would
    // treat as the end of the string.
    expectEmpty (readFromText (std::string ("\0\xff\xfe", 3)), "binary bytes");
    expectEmpty (readModelMetadata ("/nonexistent/folder/model.nam"), "missing file");
    expectEmpty (readModelMetadata (""), "empty path");

    TemporaryFolder folder;
    folder.file ("folder.nam").createDirectory();
    // A directory whose name ends in .nam must still give empty metadata.
    expectEmpty (readModelMetadata (folder.file ("folder.nam").getFullPathName()), "a folder");
    // A named pipe is never opened: opening it would wait for a writer for ever.
    const auto pipe = folder.file ("pipe.nam");
    // ASSERT stops the test if the pipe cannot be made, since the next check would otherwise only
    // exercise a missing file.
    ASSERT_EQ (::mkfifo (pipe.getFullPathName().toRawUTF8(), 0600), 0);
    expectEmpty (readModelMetadata (pipe.getFullPathName()), "a named pipe");
    // This relative path is expected to give empty metadata as well.
    expectEmpty (readModelMetadata ("relative/model.nam"), "a relative path");
}

TEST (ModelMetadata, HighGainByGainOrByDrivenToneWithoutConfirmedChecks)
{
    const json passed = { { "data", { { "checks", { { "passed", true } } } } } };
    const json failed = { { "data", { { "checks", { { "passed", false } } } } } };
    const json ignored = { { "settings", { { "ignore_checks", true } } } };
    const json notIgnored = { { "settings", { { "ignore_checks", false } } } };
    const json ignoredButPassed = { { "settings", { { "ignore_checks", true } } }, { "data", { { "checks", { { "passed", true } } } } } };

    // The table pins the gain rule at its edge: a gain of 0.65 is high gain on its own, even with
    // a clean tone and passed checks, while 0.64 is not. Tone words are compared after trimming
    // and without case, so ' Crunch ' and 'DISTORTION' count, while hi_gain does not.
    const struct
    {
        const char* name;
        json metadata;
        bool highGain;
    } cases[] = {
        { "gain 0.65", { { "gain", 0.65 } }, true },
        { "gain 0.8 with passed checks", { { "gain", 0.8 }, { "tone_type", "clean" }, { "training", passed } }, true },
        { "gain 0.64", { { "gain", 0.64 } }, false },
        { "' Crunch ' with no training and no gain", { { "tone_type", " Crunch " } }, true },
        { "' Crunch ' with passed checks", { { "tone_type", " Crunch " }, { "training", passed } }, false },
        { "overdrive with failed checks", { { "tone_type", "overdrive" }, { "training", failed } }, true },
        { "DISTORTION with ignored checks", { { "tone_type", "DISTORTION" }, { "training", ignored } }, true },
        { "distortion, checks ignored though passed", { { "tone_type", "distortion" }, { "training", ignoredButPassed } }, true },
        { "crunch, checks not ignored and no result", { { "tone_type", "crunch" }, { "training", notIgnored } }, false },
        { "crunch with low gain and no training", { { "tone_type", "crunch" }, { "gain", 0.2 } }, true },
        { "clean with no training", { { "tone_type", "clean" } }, false },
        { "hi_gain is not a driven tone word", { { "tone_type", "hi_gain" } }, false },
        { "nothing", json::object(), false },
    };
    // A driven tone word makes a model high gain when there is no training object, when checks
    // failed or when they are ignored (even if they also passed), and a low gain does not cancel
    // it; passed checks that are not ignored, or ignore_checks false with no result, leave it not
    // high gain.
    for (const auto& c : cases)
        EXPECT_EQ (isHighGainModel (readFromMetadata (c.metadata)), c.highGain) << c.name;
}
} // namespace
