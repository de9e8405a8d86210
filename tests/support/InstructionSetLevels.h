#pragma once

// Running code at each instruction-set level the CPU supports, for tests that compare them.

#include <gtest/gtest.h>
#include <vector>

#include "nam/isa/InstructionSet.h"

namespace rigforge::test
{
/** Runs the kernels (and the loops compiled for FMA) at one level for the test's duration. */
class ScopedLevel
{
public:
    explicit ScopedLevel (nam::isa::Level level) : previous (nam::isa::activeLevel()) { EXPECT_TRUE (nam::isa::forceLevel (level)); }
    ~ScopedLevel() { nam::isa::forceLevel (previous); }
    ScopedLevel (const ScopedLevel&) = delete;
    ScopedLevel& operator= (const ScopedLevel&) = delete;

private:
    nam::isa::Level previous;
};

inline std::vector<nam::isa::Level> supportedLevels()
{
    std::vector<nam::isa::Level> levels;
    for (auto level : nam::isa::allLevels)
        if (nam::isa::cpuSupports (level))
            levels.push_back (level);
    return levels;
}
} // namespace rigforge::test
