/*
 * Accepts a path only when it is non-empty, absolute and names a regular file; a filesystem error
 * counts as no.
 */
#include "content/assets/RegularFile.h"

#include <filesystem>
#include <system_error>

namespace rigforge::autolevel
{
bool isRegularFile (const juce::String& path)
{
    if (path.isEmpty() || ! juce::File::isAbsolutePath (path))
        return false;
    std::error_code error;
    return std::filesystem::is_regular_file (std::filesystem::u8path (path.toStdString()), error) && ! error;
}
} // namespace rigforge::autolevel
