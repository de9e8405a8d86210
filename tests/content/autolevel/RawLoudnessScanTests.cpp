// The raw loudness scan: a "loudness" key found anywhere in the file, also when a 32768-byte
// chunk boundary cuts the key or its number in two.

#include <sys/stat.h>

#include <gtest/gtest.h>

#include "content/autolevel/AutoLevelFixtures.h"
#include "content/autolevel/RawLoudnessScan.h"

namespace
{
using namespace rigforge::autolevel;
using namespace rigforge::test;

/** `text` placed so that its byte `splitAt` is the first byte of the second chunk. */
std::string placedAcrossBoundary (const std::string& text, size_t splitAt)
{
    // The prefix before the padding is 13 bytes, so `text` starts at offset
    // kLoudnessScanChunkBytes - splitAt. With 32768-byte chunks and splitAt 5, 32750 spaces follow
    // the prefix and byte 5 of `text` lands at 32768. A splitAt above the chunk size minus 13
    // would wrap the padding size.
    const size_t padding = (size_t) kLoudnessScanChunkBytes - splitAt;
    return "{\"weights\": [" + std::string (padding - 13, ' ') + text + "]}";
}

std::optional<float> scanText (const std::string& text)
{
    TemporaryFolder folder;
    return scanRawLoudness (writeText (folder, "model.nam", text).getFullPathName());
}

TEST (RawLoudnessScan, FindsAKeySplitAcrossTwoChunks)
{
    const std::string entry = "\"loudness\": -19.75";
    // The splits cut inside the key (1, 5), before its closing quote (9), before the colon (10),
    // before the space (11), after the minus sign (13) and inside the number (15, 17).
    for (size_t split : { (size_t) 1, (size_t) 5, (size_t) 9, (size_t) 10, (size_t) 11, (size_t) 13, (size_t) 15, (size_t) 17 })
    {
        const auto text = placedAcrossBoundary (entry + ", ", split);
        // Checks the helper itself, so that a failure below belongs to the scanner and not to a
        // misplaced entry.
        ASSERT_EQ (text.substr ((size_t) kLoudnessScanChunkBytes - split, entry.size()), entry);
        const auto found = scanText (text);
        ASSERT_TRUE (found.has_value()) << "split at " << split;
        EXPECT_FLOAT_EQ (*found, -19.75f) << "split at " << split;
    }
}

TEST (RawLoudnessScan, ANumberCutByTheBoundaryIsReadWhole)
{
    // The first chunk ends after "-18"; ".5" follows in the second.
    const std::string entry = "\"loudness\": -18.5";
    // Splitting three bytes before the end of the entry puts part of the number in each chunk.
    const auto found = scanText (placedAcrossBoundary (entry + "}", entry.size() - 3));
    ASSERT_TRUE (found.has_value());
    EXPECT_FLOAT_EQ (*found, -18.5f);
}

TEST (RawLoudnessScan, FindsTheKeyFarIntoALargeFile)
{
    // The key lies more than 200000 bytes in, several chunks from the start. It is nested under
    // training, with a newline and a tab before its number.
    const std::string text = "{\"weights\": [" + std::string (200000, '0') + "], \"training\": {\"loudness\":\n\t -22}}";
    const auto found = scanText (text);
    ASSERT_TRUE (found.has_value());
    EXPECT_FLOAT_EQ (*found, -22.0f);
}

TEST (RawLoudnessScan, ValuesThatAreNotFiniteNumbers)
{
    const struct
    {
        const char* text;
        std::optional<float> expected;
    } cases[] = {
        { "{\"loudness\": -17}", -17.0f },
        { "{\"loudness\" : 3.5e0 }", 3.5f },
        { "{\"loudness\": null, \"other\": {\"loudness\": -21.5}}", -21.5f },
        { "{\"loudness\": \"-18\"}", std::nullopt },
        { "{\"loudness\": nan}", std::nullopt },
        { "{\"loudness\": 1e999}", std::nullopt },
        { "{\"loudness\": -", std::nullopt },
        { "{\"loudness\"", std::nullopt },
        { "{\"Loudness\": -17}", std::nullopt },
        { "{\"metadata\": {}}", std::nullopt },
        { "", std::nullopt },
    };
    // A null value is passed over in favour of a later key. A quoted number, nan, 1e999 (too large
    // to be finite), a cut-off value, a capitalised key, no key at all or an empty file each give
    // no value.
    for (const auto& c : cases)
        EXPECT_EQ (scanText (c.text), c.expected) << c.text;
}

// Missing paths, an empty path, a directory and a named pipe all give no value; the pipe case
// would hang the test if the scanner opened the pipe for reading.
TEST (RawLoudnessScan, MissingFilesAndFoldersGiveNothing)
{
    EXPECT_FALSE (scanRawLoudness ("/nonexistent/model.nam").has_value());
    EXPECT_FALSE (scanRawLoudness ("").has_value());
    TemporaryFolder folder;
    folder.file ("sub").createDirectory();
    EXPECT_FALSE (scanRawLoudness (folder.file ("sub").getFullPathName()).has_value());
    const auto pipe = folder.file ("pipe.nam");
    ASSERT_EQ (::mkfifo (pipe.getFullPathName().toRawUTF8(), 0600), 0);
    EXPECT_FALSE (scanRawLoudness (pipe.getFullPathName()).has_value());
}
} // namespace
