// The file name a downloaded model is stored under.

#include <gtest/gtest.h>

#include "online/Tone3000DownloadName.h"

using namespace rigforge;

namespace
{
// Only the three naming fields are filled; modelUrl is left default because these rows do not use
// the hash.
Tone3000ModelInfo record (const juce::String& title, const juce::String& modelName, const juce::String& size)
{
    Tone3000ModelInfo model;
    model.title = title;
    model.modelName = modelName;
    model.size = size;
    return model;
}
} // namespace

TEST (Tone3000DownloadName, SafeBaseNames)
{
    struct Row
    {
        Tone3000ModelInfo model;
        juce::String expected;
    };
    // The base text joins title, model name and size. The model name is dropped when it repeats
    // the title in any case, as in row two. Runs of spaces, underscores and dashes become one
    // dash, trimmed at both ends. Other punctuation, including '.', '/', '\' and ':', is removed
    // without adding a dash. An empty result becomes "tone3000-model".
    const Row rows[] = {
        { record ("Marshall JCM 800", "Lite", "lite"), "Marshall-JCM-800-Lite" },
        { record ("Marshall JCM 800", "marshall jcm 800", "standard"), "Marshall-JCM-800-standard" },
        { record ("  Plexi  ", "", "Feather"), "Plexi-Feather" },
        { record ("!!!", "", ""), "tone3000-model" },
        { record ("", "", ""), "tone3000-model" },
        { record ("__a  - _b--", "", "x"), "a-b-x" },
        { record ("a!-!b", "", ""), "a-b" }, // dropped characters do not end a dash run
        { record (juce::CharPointer_UTF8 ("\xc3\x84rger \xce\xa9 5 \xe2\x82\xac"), juce::CharPointer_UTF8 ("\xe6\x97\xa5\xe6\x9c\xac"), ""), juce::String (juce::CharPointer_UTF8 ("\xc3\x84rger-\xce\xa9-5-\xe6\x97\xa5\xe6\x9c\xac")) }, // the euro sign is dropped
        { record ("a.b/c\\d:e", "", ""), "abcde" },
    };
    for (const auto& row : rows)
        EXPECT_EQ (tone3000SafeBaseName (tone3000DownloadBaseText (row.model)), row.expected) << row.model.title;
}

TEST (Tone3000DownloadName, HashIsTheAddressCodePointsTimes31InLowerCaseHex)
{
    // An empty address hashes to 0, and "a" hashes to 97, written in hex as 61.
    EXPECT_EQ (tone3000AddressHash (""), "0");
    EXPECT_EQ (tone3000AddressHash ("a"), "61");
    // For "ab", 97 * 31 + 98 = 3105, which is "c21" in lower-case hex.
    EXPECT_EQ (tone3000AddressHash ("ab"), juce::String::toHexString (97 * 31 + 98));
    // Worked out independently: wraps modulo 2^32 and counts code points, not UTF-8 bytes.
    std::uint64_t expected = 0;
    const std::u32string text = U"https://x.test/\u00e9\U0001F3B8.nam";
    // A u32string iterates code points, so the character outside the BMP adds one step, not four.
    // Taking the sum modulo 2^32 reproduces 32-bit unsigned wrap-around.
    for (const auto c : text)
        expected = (expected * 31 + c) % 4294967296ull;
    char hex[16];
    std::snprintf (hex, sizeof (hex), "%llx", static_cast<unsigned long long> (expected));
    // The string is built from the same UTF-32 text, so the hash under test sees the same code
    // points as the reference loop.
    EXPECT_EQ (tone3000AddressHash (juce::String (juce::CharPointer_UTF32 (reinterpret_cast<const juce::juce_wchar*> (text.c_str())))), hex);
}

TEST (Tone3000DownloadName, FileAndDisplayNames)
{
    auto model = record ("Plexi", "Lite", "lite");
    model.modelUrl = "a";
    // The file name is the safe base name plus "-", the address hash ("a" gives 61) and ".nam".
    EXPECT_EQ (tone3000DownloadFileName (model), "Plexi-Lite-61.nam");
    EXPECT_EQ (tone3000DisplayName (model), "Plexi - Lite");
    // The display name joins title and model name with " - ". A blank title becomes "Tone3000
    // model", a model name equal to the title in any case is left out, and the size never appears.
    EXPECT_EQ (tone3000DisplayName (record ("  ", "Lite", "")), "Tone3000 model - Lite");
    EXPECT_EQ (tone3000DisplayName (record ("Plexi", "PLEXI", "")), "Plexi");
}
