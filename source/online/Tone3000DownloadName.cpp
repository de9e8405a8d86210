/*
 * Turns a model record into the name of its stored file and the name shown to the player. The file
 * name is the safe base name of the title-plus-suffix text, a dash, a hash of the model address,
 * and ".nam". Equal addresses therefore give equal file names, and two models that share a title
 * but have different addresses do not collide. The display name is built apart from this and keeps
 * spaces and punctuation.
 */
#include "online/Tone3000DownloadName.h"

#include <clocale>
#include <cstdint>
#include <cwctype>
#include <locale.h>

namespace rigforge
{
namespace
{
/** Letters and digits of every script. The C library knows them in its UTF-8 locale; that locale
    is used through its own handle, so the process's locale is left alone. */
bool isLetterOrDigit (juce::juce_wchar character)
{
    // The locale is opened on the first call and kept for the life of the process. When it cannot
    // be opened, the handle stays null and every call uses JUCE's own classification instead.
    static const locale_t utf8 = newlocale (LC_CTYPE_MASK, "C.UTF-8", static_cast<locale_t> (nullptr));
    if (utf8 != static_cast<locale_t> (nullptr))
        return iswalnum_l (static_cast<wint_t> (character), utf8) != 0;
    return juce::CharacterFunctions::isLetterOrDigit (character);
}

bool isSeparator (juce::juce_wchar character)
{
    return character == '_' || character == '-' || character == ' ';
}
} // namespace

juce::String tone3000DownloadBaseText (const Tone3000ModelInfo& model)
{
    const auto title = model.title.trim();
    const auto modelName = model.modelName.trim();
    // Example: title "Twin", model name "twin" and size "standard" give "Twin-standard", because a
    // name equal to the title apart from case is replaced by the size. With every field empty the
    // text is "-", which the safe-name step reduces to its fallback.
    const auto suffix = modelName.isNotEmpty() && ! modelName.equalsIgnoreCase (title) ? modelName : model.size;
    return (title + "-" + suffix).trim();
}

juce::String tone3000SafeBaseName (const juce::String& baseText)
{
    juce::String safe;
    bool lastWasDash = false;
    for (auto p = baseText.getCharPointer(); ! p.isEmpty();)
    {
        const auto character = p.getAndAdvance();
        if (isLetterOrDigit (character))
        {
            safe += juce::String::charToString (character);
            lastWasDash = false;
        }
        else if (isSeparator (character) && ! lastWasDash)
        {
            // Example: "Twin  _Clean!" gives "Twin-Clean". The second space and the underscore are
            // skipped because a dash was just added, and "!" is dropped without ending the run of
            // separators.
            safe += "-";
            lastWasDash = true;
        }
    }
    safe = safe.trimCharactersAtStart ("-").trimCharactersAtEnd ("-");
    return safe.isEmpty() || baseText.isEmpty() ? juce::String ("tone3000-model") : safe;
}

juce::String tone3000AddressHash (const juce::String& modelUrl)
{
    std::uint32_t hash = 0;
    for (auto p = modelUrl.getCharPointer(); ! p.isEmpty();)
        hash = hash * 31u + static_cast<std::uint32_t> (p.getAndAdvance());
    char text[16];
    std::snprintf (text, sizeof (text), "%x", static_cast<unsigned int> (hash));
    return text;
}

juce::String tone3000DownloadFileName (const Tone3000ModelInfo& model)
{
    return tone3000SafeBaseName (tone3000DownloadBaseText (model)) + "-" + tone3000AddressHash (model.modelUrl) + ".nam";
}

juce::String tone3000DisplayName (const Tone3000ModelInfo& model)
{
    const auto title = model.title.trim();
    auto name = title.isNotEmpty() ? title : juce::String ("Tone3000 model");
    const auto modelName = model.modelName.trim();
    if (modelName.isNotEmpty() && ! modelName.equalsIgnoreCase (name))
        name << " - " << modelName;
    return name;
}
} // namespace rigforge
