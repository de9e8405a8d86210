// Fuzz target: any bytes as the service's answer to a key exchange or a session renewal, read
// the way the client reads it. Reading must never crash or hang, and accepted tokens are
// non-empty and free of control characters (they go into the headers of later requests).

#include <cstddef>
#include <cstdint>

#include "online/Tone3000AuthAnswer.h"
#include "online/Tone3000Text.h"

namespace
{
bool fitsAHeader (const juce::String& token)
{
    if (token.isEmpty())
        return false;
    for (const auto c : token)
        if (c < 0x20 || c == 0x7f)
            return false;
    return true;
}
} // namespace

extern "C" int LLVMFuzzerTestOneInput (const std::uint8_t* data, std::size_t size)
{
    const auto text = rigforge::tone3000json::answerText (data, size);
    juce::String access, refresh, error;
    const bool accepted = rigforge::parseTone3000AuthAnswer (text, access, refresh, error);
    if (accepted != error.isEmpty())
        __builtin_trap();
    if (accepted && ! (fitsAHeader (access) && fitsAHeader (refresh)))
        __builtin_trap();
    if (! accepted && (access.isNotEmpty() || refresh.isNotEmpty()))
        __builtin_trap();
    return 0;
}
