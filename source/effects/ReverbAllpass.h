#pragma once

// The Schroeder allpass diffuser the reverb networks chain: a delay line whose output is fed
// back into it and subtracted from the input, which smears an echo without colouring it.

#include <algorithm>
#include <vector>

namespace rigforge
{
class ReverbAllpass
{
public:
    /** Sizes the line (at least one sample) and clears it; not for the audio thread. */
    void setLength (int samples)
    {
        buffer.assign ((size_t) std::max (1, samples), 0.0f);
        index = 0;
    }

    void clear() noexcept
    {
        std::fill (buffer.begin(), buffer.end(), 0.0f);
        index = 0;
    }

    int length() const noexcept { return (int) buffer.size(); }

    float process (float input, float feedback) noexcept
    {
        const float delayed = buffer[(size_t) index];
        buffer[(size_t) index] = feedback * delayed + input;
        if (++index == (int) buffer.size())
            index = 0;
        return delayed - input;
    }

private:
    std::vector<float> buffer = std::vector<float> (1, 0.0f);
    int index = 0;
};
} // namespace rigforge
