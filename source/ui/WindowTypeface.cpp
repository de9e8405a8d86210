/*
 * Serves the embedded faces and makes them the default look and feel's answer for default
 * sans-serif fonts. windowTypeface builds each face once from the embedded bytes.
 * windowTypefaceFor maps only the default sans-serif name onto those faces, and
 * WindowFontLookAndFeel asks it before falling back to LookAndFeel_V4. All WindowFontScopes share
 * one Installer, which swaps the default look and feel in when the first scope is created and
 * restores it when the last scope goes.
 */
#include "ui/WindowTypeface.h"

#include "ui/WindowFontData.h"

namespace rigforge
{
juce::Typeface::Ptr windowTypeface (bool bold)
{
    // Built once and kept: a typeface read from memory copies the bytes it is given.
    static const juce::Typeface::Ptr plain = [] {
        const auto bytes = windowfont::plainFontBytes();
        return juce::Typeface::createSystemTypefaceFor (bytes.data, bytes.size);
    }();
    static const juce::Typeface::Ptr boldFace = [] {
        const auto bytes = windowfont::boldFontBytes();
        return juce::Typeface::createSystemTypefaceFor (bytes.data, bytes.size);
    }();
    return bold ? boldFace : plain;
}

juce::Typeface::Ptr windowTypefaceFor (const juce::Font& font)
{
    // Any font in a named face keeps JUCE's normal lookup through the nullptr return.
    if (font.getTypefaceName() != juce::Font::getDefaultSansSerifFontName())
        return nullptr;
    return windowTypeface (font.isBold());
}

namespace
{
class WindowFontLookAndFeel : public juce::LookAndFeel_V4
{
public:
    juce::Typeface::Ptr getTypefaceForFont (const juce::Font& font) override
    {
        if (auto face = windowTypefaceFor (font))
            return face;
        return juce::LookAndFeel_V4::getTypefaceForFont (font);
    }
};
} // namespace

struct WindowFontScope::Installer
{
    Installer()
    {
        previous = &juce::LookAndFeel::getDefaultLookAndFeel();
        juce::LookAndFeel::setDefaultLookAndFeel (&lookAndFeel);
        // Faces found before are cached by name; forget them so fonts look up the new ones.
        juce::Typeface::clearTypefaceCache();
    }

    ~Installer()
    {
        // The previous default is restored only if ours is still installed, so a default that
        // other code set since is left alone.
        if (&juce::LookAndFeel::getDefaultLookAndFeel() == &lookAndFeel)
            juce::LookAndFeel::setDefaultLookAndFeel (previous.get());
        // Clears the cache again, so faces cached while the embedded ones were in use are not
        // reused afterwards.
        juce::Typeface::clearTypefaceCache();
    }

    WindowFontLookAndFeel lookAndFeel;
    juce::WeakReference<juce::LookAndFeel> previous;
};

WindowFontScope::WindowFontScope() = default;
WindowFontScope::~WindowFontScope() = default;
} // namespace rigforge
