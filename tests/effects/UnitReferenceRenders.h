#pragma once

// Renders of every effect unit, and of the whole chain, over a fixed half second of plucked
// strings with the knobs moving and the switches toggling from block to block, in blocks of
// varying length. The reference tests compare them with renders stored before the units were
// made faster, so an optimisation can change rounding but not what a unit does.

#include <functional>
#include <string>
#include <vector>

namespace rigforge::test
{
struct UnitRender
{
    std::vector<float> left, right; // right is empty for a mono unit
};

struct UnitReferenceCase
{
    std::string name;
    /** Largest difference allowed, as a share of the reference's peak; the reason is in the table. */
    double tolerance;
    std::function<UnitRender()> render;
};

const std::vector<UnitReferenceCase>& unitReferenceCases();
} // namespace rigforge::test
