#pragma once

// Whether bytes are well-formed UTF-8 by the strict rules (no overlong forms, no surrogates,
// nothing above U+10FFFF, no cut sequences). JUCE's own check lets some malformed sequences
// through that its string functions then measure inconsistently, which reads past a string's end,
// so text from outside (a network request) is checked here before JUCE sees it.

#include <cstddef>

namespace rigforge
{
inline bool isStrictUtf8 (const char* text, std::size_t size) noexcept
{
    const auto* bytes = reinterpret_cast<const unsigned char*> (text);
    for (std::size_t i = 0; i < size;)
    {
        const unsigned char lead = bytes[i];
        std::size_t length = 0;
        unsigned char low = 0x80, high = 0xbf; // the allowed range of the second byte
        if (lead < 0x80)
            length = 1;
        else if (lead >= 0xc2 && lead <= 0xdf)
            length = 2;
        else if (lead >= 0xe0 && lead <= 0xef)
        {
            length = 3;
            low = lead == 0xe0 ? 0xa0 : 0x80; // no overlong forms
            high = lead == 0xed ? 0x9f : 0xbf; // no surrogates
        }
        else if (lead >= 0xf0 && lead <= 0xf4)
        {
            length = 4;
            low = lead == 0xf0 ? 0x90 : 0x80; // no overlong forms
            high = lead == 0xf4 ? 0x8f : 0xbf; // nothing above U+10FFFF
        }
        else
            return false;

        if (size - i < length)
            return false;
        for (std::size_t k = 1; k < length; ++k)
        {
            const unsigned char b = bytes[i + k];
            if (b < (k == 1 ? low : 0x80) || b > (k == 1 ? high : 0xbf))
                return false;
        }
        i += length;
    }
    return true;
}
} // namespace rigforge
