// The seeds of the state readers' fuzz targets are blocks and files this program writes. They
// are written here (RIGFORGE_WRITE_FUZZ_SEEDS=1 build/rigforge_tests --gtest_filter='FuzzSeeds*')
// and checked on every run to still read as states, so they keep the shape of real ones.

#include <cstdlib>

#include <gtest/gtest.h>

#include "content/ContentTestSupport.h"
#include "content/state/ShellSettings.h"
#include "content/state/StateCodec.h"
#include "platform/Bookmarks.h"

using namespace rigforge;
using namespace rigforge::test;

namespace
{
juce::File corpus (const char* target)
{
    return juce::File (RIGFORGE_SOURCE_DIR).getChildFile ("tests/fuzz/corpus").getChildFile (target);
}

/** A rig with something in every part of the state: parameters, a saved and renamed scene, files
    with bookmarks, settings, the online key, MIDI bindings and the MIDI channel. */
juce::MemoryBlock busyRigBlock (const TemporaryFolder& folder)
{
    auto processor = makeIsolatedProcessor();
    processor->setParameterValue ("output", 5.5f);
    processor->setParameterValue ("scene_preset", 7.0f);
    tick (*processor);
    processor->saveCurrentUserScene();
    processor->renameUserScene (0, juce::String::fromUTF8 ("Caf\xc3\xa9 lead"));
    processor->bindMidiCc (7, *MidiTarget::fromName ("output"));
    processor->bindMidiCc (64, *MidiTarget::fromName ("katana_on"), true);
    processor->bindMidiCc (80, MidiTarget::action (MidiAction::nextScene));
    processor->setMidiChannel (2);
    const auto model = folder.write ("Models/amp.nam", "{}").getFullPathName();
    const auto cab = folder.write ("IRs/cab.wav", "RIFF").getFullPathName();
    auto& rig = processor->getRigState();
    SharedBlock modelBookmark (security::createBookmark (model)), irBookmark (security::createBookmark (cab));
    {
        const StateLock::ScopedLockType lock (rig.stateLock);
        rig.assets.modelPath = model;
        rig.assets.irPath = cab;
        rig.assets.modelBookmark.swapWith (modelBookmark);
        rig.assets.irBookmark.swapWith (irBookmark);
        rig.assets.cabMode = 1;
        rig.settings.tone3000ApiToken = "key-0123";
    }
    return stateOf (*processor);
}

juce::MemoryBlock prefixed (char which, const juce::MemoryBlock& contents)
{
    juce::MemoryBlock seed (&which, 1);
    seed.append (contents.getData(), contents.getSize());
    return seed;
}

void writeSeeds()
{
    TemporaryFolder folder;
    const auto busy = busyRigBlock (folder);
    const auto plain = stateOf (*makeIsolatedProcessor());
    corpus ("state-block").getChildFile ("busy-rig.bin").replaceWithData (busy.getData(), busy.getSize());
    corpus ("state-block").getChildFile ("new-rig.bin").replaceWithData (plain.getData(), plain.getSize());

    // The standalone target's first byte chooses the file: 0 the state file, 1 the shell's settings, 2 the backup.
    const auto settingsFile = folder.file ("Rigforge.settings");
    ShellSettings (settingsFile).writeFilterState (busy);
    juce::MemoryBlock settings;
    ASSERT_TRUE (settingsFile.loadFileAsData (settings));
    for (const auto& [name, seed] : { std::pair { "state-file.bin", prefixed (0, plain) }, std::pair { "shell-settings.bin", prefixed (1, settings) },
                                      std::pair { "backup.bin", prefixed (2, busy) } })
        corpus ("standalone-state").getChildFile (name).replaceWithData (seed.getData(), seed.getSize());
}

TEST (FuzzSeeds, StateSeedsAreStatesThisProgramWrites)
{
    if (std::getenv ("RIGFORGE_WRITE_FUZZ_SEEDS") != nullptr)
        writeSeeds();

    const std::vector<float> values (41, 0.0f);
    const auto blocks = corpus ("state-block").findChildFiles (juce::File::findFiles, false);
    ASSERT_GE (blocks.size(), 2);
    for (const auto& file : blocks)
    {
        juce::MemoryBlock block;
        ASSERT_TRUE (file.loadFileAsData (block));
        EXPECT_TRUE (StateCodec::read (block.getData(), (int) block.getSize(), values).has_value()) << file.getFileName();
    }

    TemporaryFolder folder;
    const auto seeds = corpus ("standalone-state").findChildFiles (juce::File::findFiles, false);
    ASSERT_GE (seeds.size(), 3);
    for (const auto& file : seeds)
    {
        juce::MemoryBlock seed;
        ASSERT_TRUE (file.loadFileAsData (seed));
        ASSERT_GT (seed.getSize(), 1u);
        juce::MemoryBlock block (static_cast<const char*> (seed.getData()) + 1, seed.getSize() - 1);
        if (seed[0] == 1)
        {
            const auto settingsFile = folder.file ("Rigforge.settings");
            settingsFile.replaceWithData (block.getData(), block.getSize());
            block = ShellSettings (settingsFile).readFilterState();
        }
        EXPECT_TRUE (StateCodec::isStateBlock (block)) << file.getFileName();
    }
}
} // namespace
