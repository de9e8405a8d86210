#include "ui/WindowFontData.h"

// The font files are assembled into read-only data as they are: a byte array in C++ would be
// megabytes of source for the compiler to parse. The symbols are hidden so that a plug-in does
// not export them to its host.
#if ! defined(RIGFORGE_WINDOW_FONT_PLAIN) || ! defined(RIGFORGE_WINDOW_FONT_BOLD)
 #error "The build names the font files to embed (RIGFORGE_WINDOW_FONT_PLAIN, RIGFORGE_WINDOW_FONT_BOLD)"
#endif

#define RIGFORGE_EMBED_FILE(symbol, path)                 \
    __asm__ (".pushsection .rodata\n"                     \
             ".balign 16\n"                               \
             ".globl " #symbol "_begin\n"                 \
             ".hidden " #symbol "_begin\n"                \
             #symbol "_begin:\n"                          \
             ".incbin \"" path "\"\n"                     \
             ".globl " #symbol "_end\n"                   \
             ".hidden " #symbol "_end\n"                  \
             #symbol "_end:\n"                            \
             ".byte 0\n"                                  \
             ".popsection\n");

RIGFORGE_EMBED_FILE (rigforge_window_font_plain, RIGFORGE_WINDOW_FONT_PLAIN)
RIGFORGE_EMBED_FILE (rigforge_window_font_bold, RIGFORGE_WINDOW_FONT_BOLD)

extern "C" const unsigned char rigforge_window_font_plain_begin[];
extern "C" const unsigned char rigforge_window_font_plain_end[];
extern "C" const unsigned char rigforge_window_font_bold_begin[];
extern "C" const unsigned char rigforge_window_font_bold_end[];

namespace rigforge::windowfont
{
FontBytes plainFontBytes() noexcept
{
    return { rigforge_window_font_plain_begin,
             (std::size_t) (rigforge_window_font_plain_end - rigforge_window_font_plain_begin) };
}

FontBytes boldFontBytes() noexcept
{
    return { rigforge_window_font_bold_begin, (std::size_t) (rigforge_window_font_bold_end - rigforge_window_font_bold_begin) };
}
} // namespace rigforge::windowfont
