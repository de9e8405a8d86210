#pragma once

// The bytes of the font files built into the binary (DejaVu Sans, plain and bold): the window
// draws with them whatever fonts the machine has installed.

#include <cstddef>

namespace rigforge::windowfont
{
struct FontBytes
{
    const void* data;
    std::size_t size;
};

FontBytes plainFontBytes() noexcept;
FontBytes boldFontBytes() noexcept;
} // namespace rigforge::windowfont
