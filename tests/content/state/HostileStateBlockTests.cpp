// State blocks made to break the reader rather than damaged by chance: nesting deep enough to
// overflow the XML parser's recursion, text that is not UTF-8, and document types. Each must
// change nothing. The wrapper itself is written byte for byte as JUCE's plug-in shells write it.

#include <gtest/gtest.h>

#include <juce_audio_processors/juce_audio_processors.h>

#include "content/ContentTestSupport.h"
#include "content/state/StateBlockXml.h"
#include "content/state/StateCodec.h"

using namespace rigforge;
using namespace rigforge::test;

namespace
{
std::string repeated (const std::string& piece, int count)
{
    std::string text;
    text.reserve (piece.size() * (size_t) count);
    for (int i = 0; i < count; ++i)
        text += piece;
    return text;
}

TEST (HostileStateBlocks, AreNotStatesAndChangeNothing)
{
    auto processor = makeIsolatedProcessor();
    processor->setParameterValue ("output", 5.5f);
    tick (*processor);
    const auto good = stateOf (*processor);

    const struct
    {
        const char* what;
        juce::MemoryBlock block;
    } cases[] = {
        // Far deeper than the parser's recursion fits on a stack: it used to crash the host.
        { "elements nested 300000 deep", handBuiltBlock ("<PARAMETERS output=\"1\">" + repeated ("<a>", 300000)) },
        { "attributes in Latin-1", handBuiltBlock ("<PARAMETERS modelPath=\"caf\xe9\"/>") },
        { "an overlong UTF-8 sequence", handBuiltBlock ("<PARAMETERS modelPath=\"\xc0\xaf\"/>") },
        { "a document type declaring entities", handBuiltBlock ("<!DOCTYPE P [<!ENTITY e \"x\">]><PARAMETERS modelPath=\"&e;\"/>") },
        // JUCE's parser never returned from an instruction after text inside an element.
        { "a processing instruction inside the document", handBuiltBlock ("<PARAMETERS modelPath=\"x\">b<?x?>c</PARAMETERS>") },
        // A fuzzer's block: JUCE's reading of these malformed references ran past the text's end.
        { "malformed character references", wrappedText ("<?x?>\n<TEcenes>&&#V&&&&&&#x2&ding=?~&&&#x2") },
        { "an instruction hidden behind a malformed tag", handBuiltBlock ("<PARAMETERS modelPath=\"x\"><UU)2!)5+<?\?\?>--</PARAMETERS>") },
    };
    for (const auto& c : cases)
    {
        EXPECT_FALSE (StateCodec::isStateBlock (c.block)) << c.what;
        restore (*processor, c.block);
        EXPECT_EQ (stateOf (*processor), good) << c.what;
    }
}

TEST (HostileStateBlocks, NumbersJuceCannotReadSafelyFallBackToTheirDefaults)
{
    // Beyond a float's range (no float conversion is defined), an exponent too long for JUCE's
    // reader (it overflowed an int), and integers at the edge of int's range.
    auto processor = makeIsolatedProcessor();
    restore (*processor, handBuiltBlock ("<PARAMETERS cabMode=\"-2147483648\" noiseGateThresholdDb=\"1e39\" realIrTrimDb=\"-1e0000000000012\">"
                                         "<PARAM id=\"output\" value=\"1e39\"/><PARAM id=\"input\" value=\"2e1234567890\"/>"
                                         "<userScenes><slot index=\"-2147483648\" name=\"Edge\" hasData=\"1\"/></userScenes></PARAMETERS>"));
    EXPECT_NEAR (parameterValue (*processor, "output"), 0.0f, 1e-5f); // the defaults
    EXPECT_NEAR (parameterValue (*processor, "input"), 0.0f, 1e-5f);
    auto& rig = processor->getRigState();
    EXPECT_FLOAT_EQ (rig.settings.noiseGateThresholdDb.load(), -50.0f);
    EXPECT_FLOAT_EQ (rig.settings.legacyIrTrimDb.load(), 0.0f);
    {
        const StateLock::ScopedLockType lock (rig.stateLock);
        EXPECT_EQ (rig.assets.cabMode, 0);
    }
    for (int slot = 0; slot < 8; ++slot)
        EXPECT_NE (processor->getUserScene (slot).name, "Edge") << slot;
}

TEST (HostileStateBlocks, TheWrapperIsWrittenAndReadAsJuceDoes)
{
    juce::XmlElement document ("PARAMETERS");
    document.setAttribute ("modelPath", juce::String::fromUTF8 ("/models/caf\xc3\xa9 \"clean\" <1>.nam"));
    document.createNewChildElement ("PARAM")->setAttribute ("value", 0.25);

    juce::MemoryBlock ours, juces;
    writeStateBlockXml (document, ours);
    juce::AudioProcessor::copyXmlToBinary (document, juces);
    EXPECT_EQ (ours, juces);

    const auto read = readStateBlockXml (juces.getData(), juces.getSize());
    ASSERT_NE (read, nullptr);
    EXPECT_TRUE (read->isEquivalentTo (&document, false));

    // The declared length is a limit, never trusted beyond the block; a zero byte ends the text.
    auto cut = juces;
    cut.setSize (juces.getSize() - 10);
    EXPECT_EQ (readStateBlockXml (cut.getData(), cut.getSize()) == nullptr,
               juce::AudioProcessor::getXmlFromBinary (cut.getData(), (int) cut.getSize()) == nullptr); // as JUCE's lenient parser
    const auto zeroInside = wrappedText (std::string ("<PARAMETERS a=\"1\"/>\0garbage", 27));
    ASSERT_NE (readStateBlockXml (zeroInside.getData(), zeroInside.getSize()), nullptr);
}
} // namespace
