// Fuzz target: any bytes as a Standard MIDI File. The reader must return the file's messages in
// time order or a message saying what is wrong; it must never crash, read outside the bytes it
// was given, allocate without bound or hang.

#include <cmath>
#include <cstddef>
#include <cstdint>

#include "content/midi/StandardMidiFile.h"

extern "C" int LLVMFuzzerTestOneInput (const std::uint8_t* data, std::size_t size)
{
    const auto result = rigforge::StandardMidiFile::read ({ data, size });
    if (const auto* messages = std::get_if<std::vector<rigforge::TimedMidiMessage>> (&result))
    {
        double last = 0.0;
        for (const auto& message : *messages)
        {
            if (! std::isfinite (message.seconds) || message.seconds < last || message.size < 2 || message.size > 3)
                __builtin_trap(); // times run forward from 0 and only channel messages come out
            last = message.seconds;
        }
    }
    else if (std::get<std::string> (result).empty())
    {
        __builtin_trap(); // a refusal says why
    }
    return 0;
}
