/*
 * Parses "major.minor.patch" version texts and decides whether a model format loads, is refused,
 * or loads with a warning. Parse errors name the whole text, and the support check compares
 * against fixed earliest and latest bounds.
 */
#include "nam/loader/ModelVersion.h"

#include <iostream>
#include <stdexcept>
#include <tuple>

namespace nam
{
namespace
{
constexpr ModelVersion kEarliestSupported { 0, 5, 0 };
constexpr ModelVersion kLatestFullySupported { 0, 6, 0 };

std::string toText (const ModelVersion& v)
{
    return std::to_string (v.major) + "." + std::to_string (v.minor) + "." + std::to_string (v.patch);
}

bool isOlder (const ModelVersion& a, const ModelVersion& b)
{
    return std::tie (a.major, a.minor, a.patch) < std::tie (b.major, b.minor, b.patch);
}

// stoi's own exceptions are rethrown as the same types, now carrying the full version text.
int parseComponent (const std::string& part, const std::string& whole)
{
    try
    {
        return std::stoi (part);
    }
    catch (const std::invalid_argument&)
    {
        throw std::invalid_argument ("Invalid version string: " + whole);
    }
    catch (const std::out_of_range&)
    {
        throw std::out_of_range ("Version string out of range: " + whole);
    }
}
} // namespace

ModelVersion parseVersion (const std::string& text)
{
    // Before the first dot, before the second dot, and the rest of the line.
    const auto firstDot = text.find ('.');
    const auto secondDot = firstDot == std::string::npos ? std::string::npos : text.find ('.', firstDot + 1);
    if (secondDot == std::string::npos)
        throw std::invalid_argument ("Invalid version string: " + text);

    // Anything after a newline is ignored, so "0.5.4\n" reads as patch 4.
    const auto lineEnd = text.find ('\n', secondDot + 1);
    ModelVersion version;
    version.major = parseComponent (text.substr (0, firstDot), text);
    version.minor = parseComponent (text.substr (firstDot + 1, secondDot - firstDot - 1), text);
    version.patch = parseComponent (text.substr (secondDot + 1, lineEnd == std::string::npos ? std::string::npos : lineEnd - secondDot - 1), text);

    if (version.major < 0 || version.minor < 0 || version.patch < 0)
        throw std::invalid_argument ("Negative version component: " + text);
    return version;
}

void checkVersion (const std::string& text)
{
    const auto version = parseVersion (text);
    // Compared field by field, so 0.4.9 is refused and 0.5.0 passes.
    if (isOlder (version, kEarliestSupported))
        throw std::runtime_error ("Model config is an unsupported version " + text + ". The earliest supported version is "
                                  + toText (kEarliestSupported)
                                  + ". Try either converting the model to a more recent version, or update your version of the NAM plugin.");

    // With the bounds as defined, 0.7.0 or 1.0.0 is refused here, whatever the patch.
    if (version.major > kLatestFullySupported.major || version.minor > kLatestFullySupported.minor)
        throw std::runtime_error ("Model config is an unsupported version " + text + ". The latest fully-supported version is "
                                  + toText (kLatestFullySupported));

    // 0.6.1 loads with a warning, while 0.5.9 passes silently because its minor differs from 6.
    if (version.minor == kLatestFullySupported.minor && version.patch > kLatestFullySupported.patch)
    {
        std::cerr << "Model config is a partially-supported version " << text << ". The latest fully-supported version is "
                  << toText (kLatestFullySupported) << ". Continuing with partial support." << std::endl;
    }
}
} // namespace nam
