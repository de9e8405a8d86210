// Where each file chooser opens: the player's last folder while it is still there, else the
// library folder of its kind, else the Music folder.

#include <gtest/gtest.h>

#include "content/assets/AssetFileChoosers.h"
#include "support/TemporaryFolder.h"

namespace
{
using namespace rigforge;
using rigforge::test::TemporaryFolder;

TEST (AssetFileChoosers, ModelChooserStartsInTheLastFolderUnlessItHoldsTheDefaultModel)
{
    TemporaryFolder temp;
    const auto last = temp.file ("Amps");
    last.createDirectory();
    const auto models = temp.file ("Library/Models");
    models.createDirectory();
    const auto resources = temp.file ("Resources/default-models");
    resources.createDirectory();
    const auto defaultModel = resources.getChildFile ("Duzerarazi Zarav.nam");
    const auto music = juce::File::getSpecialLocation (juce::File::userMusicDirectory);

    // The last folder exists and is not the one that holds the default model, so it is used as it
    // is.
    EXPECT_EQ (AssetFileChoosers::modelStartFolder (last.getFullPathName(), defaultModel, models), last);
    // The last folder is the one holding the default model, so the models library folder is chosen
    // instead.
    EXPECT_EQ (AssetFileChoosers::modelStartFolder (resources.getFullPathName(), defaultModel, models), models);
    // A last folder that no longer exists falls back to the library folder.
    EXPECT_EQ (AssetFileChoosers::modelStartFolder (temp.file ("Gone").getFullPathName(), defaultModel, models), models);
    // With no last folder and a library folder that was never created, the Music folder is chosen.
    EXPECT_EQ (AssetFileChoosers::modelStartFolder ({}, defaultModel, temp.file ("No Library")), music);
}

TEST (AssetFileChoosers, IrChooserStartsBesideTheCurrentResponseFile)
{
    TemporaryFolder temp;
    const auto response = temp.write ("Cabs/v30.wav", "RIFF");
    const auto irs = temp.file ("Library/IRs");
    // An existing response file opens the chooser in its own folder.
    EXPECT_EQ (AssetFileChoosers::irStartFolder (response.getFullPathName(), irs), response.getParentDirectory());
    // The synthetic cabinet's marker is not a file path, so the IR library folder is used.
    EXPECT_EQ (AssetFileChoosers::irStartFolder ("__synthetic-default-cab-ir__", irs), irs);
    EXPECT_EQ (AssetFileChoosers::irStartFolder ({}, irs), irs);
    // A response file that is gone falls back to the library, just as an empty path does.
    EXPECT_EQ (AssetFileChoosers::irStartFolder (temp.file ("Cabs/gone.wav").getFullPathName(), irs), irs);
}

TEST (AssetFileChoosers, CabinetModelChooserPrefersTheCurrentModelThenTheLastFolder)
{
    TemporaryFolder temp;
    const auto current = temp.file ("Cab Models/412.nam");
    const auto last = temp.file ("Browsed");
    last.createDirectory();
    const auto cabs = temp.file ("Library/NAM Cabs");
    cabs.createDirectory();
    const auto music = juce::File::getSpecialLocation (juce::File::userMusicDirectory);

    // The current model path wins over the last folder, and its parent is returned even though
    // nothing was written at that path.
    EXPECT_EQ (AssetFileChoosers::cabNamStartFolder (current.getFullPathName(), last.getFullPathName(), cabs), current.getParentDirectory());
    EXPECT_EQ (AssetFileChoosers::cabNamStartFolder ({}, last.getFullPathName(), cabs), last);
    // With no current model and a vanished last folder, the cabinet library folder is used.
    EXPECT_EQ (AssetFileChoosers::cabNamStartFolder ({}, temp.file ("Gone").getFullPathName(), cabs), cabs);
    // With nothing remembered and no library folder on disk, the Music folder is chosen.
    EXPECT_EQ (AssetFileChoosers::cabNamStartFolder ({}, {}, temp.file ("No Library")), music);
}
} // namespace
