#pragma once

// The format version of a model file ("major.minor.patch") and the rules for which versions load.

#include <string>

namespace nam
{
struct ModelVersion
{
    int major = 0;
    int minor = 0;
    int patch = 0;
};

/** Throws std::invalid_argument or std::out_of_range for texts that are not three integers. */
ModelVersion parseVersion (const std::string& text);

/** Throws for unsupported versions; warns on standard error for partially supported ones. */
void checkVersion (const std::string& text);
} // namespace nam
