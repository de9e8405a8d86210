#include "content/state/ShellSettings.h"

#include "content/state/Base64Block.h"
#include "platform/UntrustedText.h"

namespace rigforge
{
namespace
{
/** JUCE reads the file as text and parses it recursively: a damaged or hostile file could hold
    malformed UTF-8 or nest deep enough to overflow the stack. A real one is a few kilobytes. */
bool isReadableByJuce (const juce::File& file)
{
    constexpr juce::int64 kMaximumBytes = 64 * 1024 * 1024;
    juce::MemoryBlock bytes;
    juce::String text;
    return file.getSize() <= kMaximumBytes && file.loadFileAsData (bytes)
           && decodeUntrustedUtf8 (bytes.getData(), bytes.getSize(), text) && xmlNestingWithin (text);
}
} // namespace

juce::PropertiesFile::Options ShellSettings::shellOptions()
{
    juce::PropertiesFile::Options options;
    options.applicationName = "Rigforge";
    options.filenameSuffix = ".settings";
    options.osxLibrarySubFolder = "Application Support";
#if JUCE_LINUX || JUCE_BSD
    options.folderName = "~/.config"; // where JUCE's standalone shell keeps it on these systems
#endif
    options.storageFormat = juce::PropertiesFile::storeAsXML;
    options.millisecondsBeforeSaving = 3000;
    options.commonToAllUsers = false;
    options.ignoreCaseOfKeyNames = false;
    return options;
}

juce::File ShellSettings::defaultFile()
{
    return shellOptions().getDefaultFile();
}

juce::MemoryBlock ShellSettings::readFilterState() const
{
    juce::MemoryBlock block;
    if (! file.existsAsFile() || ! isReadableByJuce (file))
        return block;
    juce::PropertiesFile settings (file, shellOptions());
    if (settings.isValidFile() && ! decodeBase64Block (settings.getValue (kFilterStateKey), block))
        block.reset();
    return block;
}

void ShellSettings::writeFilterState (const juce::MemoryBlock& block) const
{
    if (block.isEmpty() || file.isDirectory() || (file.existsAsFile() && ! isReadableByJuce (file)))
        return;
    juce::PropertiesFile settings (file, shellOptions());
    if (! settings.isValidFile())
        return;

    const auto encoded = block.toBase64Encoding();
    if (settings.getValue (kFilterStateKey) != encoded)
        settings.setValue (kFilterStateKey, encoded);

    const juce::ScopedLock lock (settings.getLock());
    settings.saveIfNeeded();
}
} // namespace rigforge
