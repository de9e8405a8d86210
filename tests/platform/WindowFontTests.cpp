// The face the window's text uses on Linux. JUCE scans the fontconfig folders itself and takes
// the first of its own list that is installed; scripts/setup installs DejaVu Sans (and none
// of the faces ahead of it), so the window is drawn in DejaVu Sans with a real bold.

#include <gtest/gtest.h>

#include <juce_graphics/juce_graphics.h>

namespace
{
TEST (WindowFont, theDefaultSansSerifFaceIsDejaVuSansWithARealBold)
{
    const auto installed = juce::Font::findAllTypefaceNames();
    for (const char* earlier : { "Verdana", "Bitstream Vera Sans", "Luxi Sans", "Liberation Sans" })
        if (installed.contains (earlier, true))
            GTEST_SKIP() << earlier << " is installed and comes first in JUCE's list";
    ASSERT_TRUE (installed.contains ("DejaVu Sans")) << "fonts-dejavu-core is missing (scripts/setup installs it)";

    const juce::Font plain (14.0f);
    EXPECT_EQ (plain.getTypefacePtr()->getName(), "DejaVu Sans");
    EXPECT_TRUE (juce::Font::findAllTypefaceStyles ("DejaVu Sans").contains ("Bold"));
}
} // namespace
