// Fuzz target: any bytes as one of the standalone program's own state files (the first byte
// chooses which: the state file, the shell's settings file, the scene backup or the old home
// Library copy), read at start the way the program chooses its state. Choosing must never
// crash or hang, and what it chooses is a block the codec reads.

#include <cstddef>
#include <cstdint>

#include <unistd.h>

#include "content/state/StandaloneStateFiles.h"
#include "content/state/StateCodec.h"

namespace
{
using rigforge::StandaloneStateFiles;

const juce::File& folder()
{
    static const juce::File made = [] {
        auto f = juce::File::getSpecialLocation (juce::File::tempDirectory)
                     .getChildFile ("rigforge-fuzz-state-" + juce::String ((int) ::getpid()));
        f.createDirectory();
        return f;
    }();
    return made;
}
} // namespace

extern "C" int LLVMFuzzerTestOneInput (const std::uint8_t* data, std::size_t size)
{
    auto where = StandaloneStateFiles::Locations::inFolder (folder(), folder().getChildFile ("Rigforge.settings"));
    where.homeLibraryFile = folder().getChildFile ("home-library.bin");
    const juce::File files[] = { where.stateFile, where.shellSettingsFile, where.backupFile, where.homeLibraryFile };
    for (const auto& file : files)
        file.deleteFile();
    if (size == 0)
        return 0;
    files[data[0] % 4].replaceWithData (data + 1, size - 1);

    StandaloneStateFiles stateFiles (where);
    const auto choice = stateFiles.chooseNewest();
    if ((choice.source == StandaloneStateFiles::Source::none) != choice.block.isEmpty())
        __builtin_trap();
    if (! choice.block.isEmpty())
    {
        static const std::vector<float> valuesBefore (41, 0.0f);
        if (! rigforge::StateCodec::read (choice.block.getData(), (int) choice.block.getSize(), valuesBefore))
            __builtin_trap();
        if (StandaloneStateFiles::countUserScenesWithData (choice.block) < 0)
            __builtin_trap();
    }
    return 0;
}
