// Fuzz target: any bytes as an impulse-response WAV file. The reader must accept a well-formed
// file and refuse anything else with a message; it must never crash, read outside the bytes it
// was given, allocate without bound or hang.

#include <cstddef>
#include <cstdint>

#include "cabinet/IrWavReader.h"

extern "C" int LLVMFuzzerTestOneInput (const std::uint8_t* data, std::size_t size)
{
    juce::MemoryInputStream stream (data, size, false);
    rigforge::IrWavContents contents;
    const auto result = rigforge::IrWavReader::read (stream, "fuzz.wav", contents);
    if (result.wasOk() && contents.samples.empty() && contents.frames > 0)
        __builtin_trap(); // a file that reads as frames must hold samples
    return 0;
}
