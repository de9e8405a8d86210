/*
 * Lists the files a kind of asset steps through, in natural order, and turns a starting position
 * and direction into the ordered list of files to try. startingPoint picks the folder and the
 * current file from the loaded path and the places the player last chose from. candidates then
 * walks outward from that file, wrapping round.
 */
#include "content/assets/FolderStepping.h"

#include <algorithm>

namespace rigforge::stepping
{
juce::StringArray extensionsFor (AssetKind kind)
{
    if (kind == AssetKind::impulseResponse)
        return { ".wav", ".aif", ".aiff" };
    return { ".nam", ".json" };
}

bool naturallyBefore (const juce::File& a, const juce::File& b)
{
    // Names are compared first, so "amp 2.nam" sorts before "amp 10.json"; only equal names fall
    // back to the full name with its extension.
    const auto byName = a.getFileNameWithoutExtension().compareNatural (b.getFileNameWithoutExtension(), false);
    if (byName != 0)
        return byName < 0;
    return a.getFileName().compareNatural (b.getFileName(), false) < 0;
}

std::vector<juce::File> filesInNaturalOrder (const juce::File& folder, const juce::StringArray& extensions)
{
    std::vector<juce::File> files;
    if (! folder.isDirectory())
        return files;
    for (const auto& entry : juce::RangedDirectoryIterator (folder, false, "*", juce::File::findFiles))
    {
        const auto& file = entry.getFile();
        // Files whose name starts with a dot are skipped even where the platform does not report
        // them as hidden.
        if (entry.isHidden() || file.getFileName().startsWithChar ('.'))
            continue;
        // The extension is lowered so that ".NAM" matches the lower-case list.
        if (extensions.contains (file.getFileExtension().toLowerCase()))
            files.push_back (file);
    }
    std::sort (files.begin(), files.end(), naturallyBefore);
    return files;
}

Position startingPoint (const juce::String& loadedPath, const juce::File& lastChosen, const juce::String& lastBrowseFolder,
                        const juce::File& fallbackFolder)
{
    // An empty or relative path has no folder to step in, so stepping starts before the first file
    // of the fallback folder.
    if (loadedPath.isEmpty() || ! juce::File::isAbsolutePath (loadedPath))
        return { fallbackFolder, {} };
    const juce::File loaded (loadedPath);
    // The last chosen file wins only when it still exists and has the loaded file's name, as it
    // does when the load copied it into the library.
    if (lastChosen != juce::File() && lastChosen.getFileName() == loaded.getFileName() && lastChosen.existsAsFile())
        return { lastChosen.getParentDirectory(), lastChosen };
    if (juce::File::isAbsolutePath (lastBrowseFolder))
    {
        const auto chosenFrom = juce::File (lastBrowseFolder).getChildFile (loaded.getFileName());
        if (chosenFrom.existsAsFile())
            return { chosenFrom.getParentDirectory(), chosenFrom };
    }
    // Otherwise stepping continues beside the loaded file itself.
    return { loaded.getParentDirectory(), loaded };
}

std::vector<juce::File> candidates (const Position& from, int direction, const juce::StringArray& extensions)
{
    const auto files = filesInNaturalOrder (from.folder, extensions);
    const auto count = static_cast<int> (files.size());
    std::vector<juce::File> order;
    if (count == 0)
        return order;

    // Where the current file stands: its own index, or the gap it would sort into (before the
    // first file when there is none).
    const auto at = std::find (files.begin(), files.end(), from.current);
    const bool present = at != files.end();
    int start = 0;
    if (present)
        start = static_cast<int> (at - files.begin());
    else if (from.current != juce::File())
        start = static_cast<int> (std::lower_bound (files.begin(), files.end(), from.current, naturallyBefore) - files.begin());

    const bool forward = direction >= 0;
    // Forward from a gap, the file at the gap is the first neighbour; backward, the one before it.
    int index = forward ? (present ? start + 1 : start) : start - 1;
    // A present file is left out of its own list. With five files, current at index 4: backward
    // tries 3, 2, 1, 0, and forward wraps to 0, 1, 2, 3.
    const int others = present ? count - 1 : count;
    for (int tried = 0; tried < others; ++tried)
    {
        // The double modulo keeps negative indices in range; with index -1 and count 5 it gives
        // ((-1 % 5) + 5) % 5 = 4.
        order.push_back (files[static_cast<size_t> (((index % count) + count) % count)]);
        index += forward ? 1 : -1;
    }
    return order;
}
} // namespace rigforge::stepping
