#pragma once

// The Schroeder allpass diffuser the reverb networks chain: a delay line whose output is fed
// back into it and subtracted from the input, which smears an echo without colouring it.

#include <algorithm>
#include <vector>

#include "nam/isa/FmaCopies.h"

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

    /** `process` over a block, in place. A run that stops at the line's end is no longer than
        the line, so no sample of it reads what the run writes: each run is a plain loop over
        independent samples, which vectorises. */
    RIGFORGE_ALWAYS_INLINE void processBlock (float* samples, int numSamples, float feedback) noexcept
    {
        while (numSamples > 0)
        {
            const int run = std::min (numSamples, (int) buffer.size() - index);
            float* line = buffer.data() + index;
            for (int i = 0; i < run; ++i)
            {
                const float delayed = line[i];
                line[i] = feedback * delayed + samples[i];
                samples[i] = delayed - samples[i];
            }
            index += run;
            if (index == (int) buffer.size())
                index = 0;
            samples += run;
            numSamples -= run;
        }
    }

private:
    std::vector<float> buffer = std::vector<float> (1, 0.0f);
    int index = 0;
};
} // namespace rigforge
