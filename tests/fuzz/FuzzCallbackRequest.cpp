// Fuzz target: any bytes as the request a browser (or anything else on this machine) sends to the
// login's loopback port. Finding the target and the key and building the answer page must never
// crash or hang, a key handed on never carries control characters (they would end up in the
// headers of every later request), and only a request naming our own host and port is let through.

#include <cstddef>
#include <cstdint>

#include "online/Tone3000CallbackRequest.h"

extern "C" int LLVMFuzzerTestOneInput (const std::uint8_t* data, std::size_t size)
{
    // The bytes take the reader's own way into text.
    const auto request = rigforge::decodeTone3000RequestBytes (std::string (reinterpret_cast<const char*> (data), size));

    const auto target = rigforge::tone3000RequestTarget (request);
    const auto key = rigforge::extractTone3000ApiKey (request);
    for (const auto c : key)
        if (c < 0x20 || c == 0x7f)
            __builtin_trap();
    // The check of who sent it reads every header line; a request it lets through names our own
    // host and port.
    constexpr int port = 39213;
    if (rigforge::isOwnTone3000CallbackRequest (request, port) && ! request.contains ("127.0.0.1:39213"))
        __builtin_trap();
    const auto page = rigforge::tone3000CallbackPage (key.isNotEmpty(), target);
    if (page.isEmpty())
        __builtin_trap();
    return 0;
}
