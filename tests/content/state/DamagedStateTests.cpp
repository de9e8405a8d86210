// Damaged, truncated and foreign blocks: nothing changes, nothing crashes.

#include <random>

#include <gtest/gtest.h>

#include "content/state/Base64Block.h"
#include "content/ContentTestSupport.h"

using namespace rigforge;
using namespace rigforge::test;

namespace
{
// Fixture whose good state has a changed parameter, a saved and renamed user scene and a non-empty
// online key. A bad restore that reset any of them to defaults would show up as a difference.
class DamagedState : public testing::Test
{
protected:
    void SetUp() override
    {
        processor->setParameterValue ("output", 5.5f);
        processor->setParameterValue ("scene_preset", 7.0f);
        tick (*processor);
        // The scene is saved after the tick and then renamed, so the good state holds a user scene
        // with data and a name that is not the default.
        processor->saveCurrentUserScene();
        processor->renameUserScene (0, "Keep Me");
        {
            // The key is written under the state lock, as every access to the string settings in
            // these tests is.
            const StateLock::ScopedLockType lock (processor->getRigState().stateLock);
            processor->getRigState().settings.tone3000ApiToken = "secret";
        }
        // The good state is taken last, so every comparison covers the parameter, the scene and
        // the key together.
        good = stateOf (*processor);
    }

    // Restores into the same processor and compares the whole written state, not single fields.
    // `what` labels the loop case that failed.
    void expectUnchangedAfter (const juce::MemoryBlock& damaged, const std::string& what)
    {
        restore (*processor, damaged);
        EXPECT_EQ (stateOf (*processor), good) << what;
    }

    std::unique_ptr<RigforgeAudioProcessor> processor = makeIsolatedProcessor();
    juce::MemoryBlock good;
};

TEST_F (DamagedState, truncatedBlocksChangeNothing)
{
    // The lengths are: empty; shorter than the 4-byte magic; exactly the magic plus the 4-byte
    // size field (8); one byte of text (9); and cuts in the middle and near the end of the XML.
    // For a 1000-byte good state the last two are 500 and 970.
    for (const size_t length : { (size_t) 0, (size_t) 3, (size_t) 8, (size_t) 9, (size_t) 60, good.getSize() / 2, good.getSize() - 30 })
        expectUnchangedAfter (juce::MemoryBlock (good.getData(), length), "truncated to " + std::to_string (length));
}

TEST_F (DamagedState, aWrongMagicOrSizeFieldChangesNothing)
{
    auto wrongMagic = good;
    // Only the first byte changes, so the size field and the text still describe a valid state.
    // The reader must refuse on the magic alone.
    static_cast<char*> (wrongMagic.getData())[0] = 'X';
    expectUnchangedAfter (wrongMagic, "wrong magic");

    // The declared lengths are zero, shorter than the text, and values on either side of the int32
    // sign bit, up to the largest.
    for (const juce::uint32 size : { 0u, 40u, 0x7fffffffu, 0x80000000u, 0xffffffffu })
    {
        auto wrongSize = good;
        // Overwrites bytes 4 to 7, the declared text length, in the host's byte order.
        wrongSize.copyFrom (&size, 4, 4); // the test machine is little-endian like the format
        expectUnchangedAfter (wrongSize, "size field " + std::to_string (size));
    }
}

TEST_F (DamagedState, textThatIsNotXmlOrNotOurStateChangesNothing)
{
    expectUnchangedAfter (wrappedText ("this is not XML at all"), "plain text");
    expectUnchangedAfter (wrappedText ("<PARAMETERS modelPath=\"unterminated"), "broken XML");
    // Well-formed XML that is not a state must be refused rather than read as a state with every
    // value at its default.
    expectUnchangedAfter (handBuiltBlock ("<svg width=\"10\" height=\"10\"><rect/></svg>"), "foreign XML");
    expectUnchangedAfter (handBuiltBlock ("<x a=\"b\" c=\"d\"/>"), "garbage attributes only");
    // The magic with no size field behind it.
    expectUnchangedAfter (juce::MemoryBlock ("VC2!", 4), "magic alone");
}

TEST_F (DamagedState, garbageValuesReadAsZeroOrTheirDefaultsAndNeverAsNonFiniteNumbers)
{
    // Each value breaks its own reader in a different way. There are words where numbers belong,
    // NaN and infinities, bookmark texts whose declared sizes the text cannot hold, an unknown
    // parameter, and a slot index that is not a number. Version 11 makes the factory trims below
    // be read from the block.
    restore (*processor, handBuiltBlock ("<PARAMETERS cabMode=\"two\" realIrTrimDb=\"nan\" noiseGateThresholdDb=\"inf\""
                                         " modelBookmarkData=\"4000000000.AAAA\" irBookmarkData=\"-5.AAAA\" scenePresetsVersion=\"11\">"
                                         "<PARAM id=\"output\" value=\"1e999\"/><PARAM id=\"input\" value=\"abc\"/>"
                                         "<PARAM id=\"no_such_parameter\" value=\"1\"/>"
                                         "<userScenes><slot index=\"zero\" name=\"Z\" hasData=\"1\" trimDb=\"nan\" comp_level=\"-inf\"/></userScenes>"
                                         "<sceneTrims factory_1=\"nan\" factory_2=\"-1e999\"/></PARAMETERS>"));
    auto& rig = processor->getRigState();
    // 1e999 does not fit in a float, so the read falls back to the default.
    EXPECT_NEAR (parameterValue (*processor, "output"), 0.0f, 1e-5f); // its default
    EXPECT_NEAR (parameterValue (*processor, "input"), 0.0f, 1e-5f);
    // -50 dB is the gate threshold's default, the same value an absent attribute gives.
    EXPECT_FLOAT_EQ (rig.settings.noiseGateThresholdDb.load(), -50.0f);
    EXPECT_FLOAT_EQ (rig.settings.legacyIrTrimDb.load(), 0.0f);
    {
        const StateLock::ScopedLockType lock (rig.stateLock);
        EXPECT_EQ (rig.assets.cabMode, 0);
        // Both bookmark texts fail to decode, as the Base64Blocks test below shows for these same
        // texts, so neither bookmark is kept.
        EXPECT_TRUE (rig.assets.modelBookmark.isEmpty());
        EXPECT_TRUE (rig.assets.irBookmark.isEmpty());
    }
    const auto slot = processor->getUserScene (0); // "zero" reads as index 0
    EXPECT_EQ (slot.name, "Z");
    // User slot n keeps its trim at scene trim n + 7, so slot 0's NaN trim is checked at 7 and
    // reads 0.
    EXPECT_FLOAT_EQ (rig.sceneTrims.sceneTrim (7)->load(), 0.0f);
    // This includes comp_level, which was stored as -inf.
    for (const float v : slot.values)
        EXPECT_TRUE (std::isfinite (v));
    // Factory trims 1 and 2 were NaN and -1e999, and both read as 0.
    EXPECT_FLOAT_EQ (rig.sceneTrims.sceneTrim (1)->load(), 0.0f);
    EXPECT_FLOAT_EQ (rig.sceneTrims.sceneTrim (2)->load(), 0.0f);
}

TEST_F (DamagedState, randomlyDamagedBlocksNeverCrash)
{
    // A fixed seed gives the same 300 damaged blocks on every run, so any crash can be reproduced.
    std::mt19937 random (1234);
    for (int round = 0; round < 300; ++round)
    {
        auto damaged = good;
        auto* bytes = static_cast<unsigned char*> (damaged.getData());
        // Between 1 and 8 bytes are overwritten each round.
        const int hits = 1 + (int) (random() % 8);
        for (int i = 0; i < hits; ++i)
            bytes[random() % damaged.getSize()] = (unsigned char) random();
        // Every third round also cuts the block to a random shorter length, which can be zero.
        if (round % 3 == 0)
            damaged.setSize (random() % damaged.getSize());
        restore (*processor, damaged);
        // The tick lets whatever the restore set in motion also run on the damaged data.
        tick (*processor);
    }
    // Random damage can still form a valid state, so only the absence of a crash is checked.
    SUCCEED();
}

// JUCE's toBase64Encoding writes the byte count, a dot, then the encoded bytes. The decoder
// accepts that form and refuses any count the text after the dot cannot supply.
TEST (Base64Blocks, declaredSizesTheTextCannotHoldAreRefused)
{
    const juce::MemoryBlock original ("bookmark bytes", 14);
    juce::MemoryBlock decoded;
    EXPECT_TRUE (decodeBase64Block (original.toBase64Encoding(), decoded));
    EXPECT_EQ (decoded, original);

    // The cases are: empty; no count; an empty count; a negative count; a count far beyond the 3
    // bytes that "AAAA" holds; a count that overflows 64 bits; and a count with a non-digit.
    for (const char* text : { "", "AAAA", ".AAAA", "-1.AAAA", "4000000000.AAAA", "99999999999999999999.A", "1x.AAAA" })
    {
        EXPECT_FALSE (decodeBase64Block (text, decoded)) << text;
        // Decoded still held the 14 bytes from the success above, so this shows that a refusal
        // clears the output.
        EXPECT_TRUE (decoded.isEmpty()) << text;
    }
}
} // namespace
