// The window's text face is the DejaVu Sans built into the binary, whichever fonts the machine
// has: with Liberation Sans installed (a desktop's default, which has no "⚙"), JUCE's own choice
// would draw the settings cog as an empty box.

#include <gtest/gtest.h>

#include "engine/RigforgeAudioProcessor.h"
#include "ui/NAMLookAndFeel.h"
#include "ui/WindowTypeface.h"

namespace rigforge
{
namespace
{
const juce::String kCog = juce::CharPointer_UTF8 ("\xe2\x9a\x99");

/** The face's glyph for a character: 0 is the "missing glyph" box. */
int glyphFor (const juce::Typeface::Ptr& face, const juce::String& character)
{
    juce::Array<int> glyphs;
    juce::Array<float> offsets;
    face->getGlyphPositions (character, glyphs, offsets);
    return glyphs.isEmpty() ? 0 : glyphs[0];
}

bool drawsAsARealGlyph (const juce::Typeface::Ptr& face, const juce::String& character)
{
    const int glyph = glyphFor (face, character);
    juce::Path outline;
    return glyph != 0 && face->getOutlineForGlyph (glyph, outline) && ! outline.getBounds().isEmpty();
}

TEST (WindowTypeface, IsTheEmbeddedDejaVuSansWithARealBold)
{
    EXPECT_EQ (windowTypeface (false)->getName(), "DejaVu Sans");
    EXPECT_EQ (windowTypeface (true)->getName(), "DejaVu Sans");
    EXPECT_EQ (windowTypeface (true)->getStyle(), "Bold");
    EXPECT_NE (windowTypeface (false)->getStyle(), "Bold");
}

TEST (WindowTypeface, DrawsTheWindowsSymbolsAsRealGlyphs)
{
    // The cog (settings button, Quick Start tip), the close cross and the Quick Start's dash
    // and apostrophe.
    for (const auto* utf8 : { "\xe2\x9a\x99", "\xc3\x97", "\xe2\x80\x94", "\xe2\x80\x99" })
        for (const bool bold : { false, true })
        {
            const juce::String character = juce::CharPointer_UTF8 (utf8);
            SCOPED_TRACE (character + (bold ? " bold" : " plain"));
            EXPECT_TRUE (drawsAsARealGlyph (windowTypeface (bold), character));
        }
}

TEST (WindowTypeface, TheWindowsLookAndFeelHandsTheEmbeddedFace)
{
    NAMLookAndFeel lookAndFeel;
    EXPECT_EQ (lookAndFeel.getTypefaceForFont (juce::Font (14.0f)), windowTypeface (false));
    EXPECT_EQ (lookAndFeel.getTypefaceForFont (juce::Font (13.6f, juce::Font::bold)), windowTypeface (true));
    // A face asked for by name is that face, not ours.
    const juce::Font mono (juce::Font::getDefaultMonospacedFontName(), 14.0f, juce::Font::plain);
    EXPECT_NE (lookAndFeel.getTypefaceForFont (mono), windowTypeface (false));
}

TEST (WindowTypeface, EveryFontInTheWindowUsesItWhateverIsInstalled)
{
    const bool liberationInstalled = juce::Font::findAllTypefaceNames().contains ("Liberation Sans");
    SCOPED_TRACE (liberationInstalled ? "Liberation Sans is installed" : "Liberation Sans is not installed");

    RigforgeAudioProcessor processor (ProcessorOptions::isolated());
    {
        std::unique_ptr<juce::AudioProcessorEditor> window (processor.createEditor());
        ASSERT_NE (window, nullptr);
        // JUCE asks the default look and feel, not the component's, which face a font uses.
        for (const bool bold : { false, true })
        {
            const juce::Font font (13.6f, bold ? juce::Font::bold : juce::Font::plain);
            EXPECT_EQ (font.getTypefacePtr(), windowTypeface (bold));
            EXPECT_TRUE (drawsAsARealGlyph (font.getTypefacePtr(), kCog));
        }
    }
    // The window gone, JUCE's own default look and feel is back and no look and feel is left
    // dangling as the default.
    EXPECT_EQ (dynamic_cast<NAMLookAndFeel*> (&juce::LookAndFeel::getDefaultLookAndFeel()), nullptr);
    EXPECT_NE (juce::Font (14.0f).getTypefacePtr(), nullptr);
}

TEST (WindowTypeface, TwoWindowsShareItAndTheLastOneRestoresTheDefault)
{
    auto& before = juce::LookAndFeel::getDefaultLookAndFeel();
    {
        WindowFontScope first;
        {
            WindowFontScope second;
            EXPECT_EQ (juce::Font (14.0f).getTypefacePtr(), windowTypeface (false));
        }
        EXPECT_EQ (juce::Font (14.0f).getTypefacePtr(), windowTypeface (false));
    }
    EXPECT_EQ (&juce::LookAndFeel::getDefaultLookAndFeel(), &before);
}
} // namespace
} // namespace rigforge
