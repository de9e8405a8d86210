// A fixed rig over a fixed signal gives the same bytes as it did when the digests were taken:
// every render command's output, the state block and the standalone state files. Refactoring
// must not change a single sample or stored byte; a change that means to alter the sound or the
// stored format takes new digests on purpose:
//
//   RIGFORGE_WRITE_DIGESTS=1 build/rigforge_tests --gtest_filter='IdenticalOutput*'
//
// No stored block here records a file path, so each run works in a folder of its own and runs
// of several checkouts at once cannot meet.

#include <iostream>
#include <map>
#include <random>

#include <gtest/gtest.h>

#include <juce_cryptography/juce_cryptography.h>

#include "content/state/StandaloneStateFiles.h"
#include "engine/RigforgeAudioProcessor.h"
#include "support/RenderToolRun.h"
#include "support/Signals.h"
#include "support/WavFixtures.h"

namespace
{
using namespace rigforge::test;

juce::File digestFile()
{
    return juce::File (RIGFORGE_SOURCE_DIR).getChildFile ("tests/fixtures/identical-output/digests.txt");
}

juce::File defaultModel()
{
    return juce::File (RIGFORGE_SOURCE_DIR).getChildFile ("resources/default-models/Duzerarazi Zarav.nam");
}

bool writingDigests()
{
    return juce::SystemStats::getEnvironmentVariable ("RIGFORGE_WRITE_DIGESTS", {}) == "1";
}

std::map<juce::String, juce::String> readDigests()
{
    std::map<juce::String, juce::String> digests;
    juce::StringArray lines;
    lines.addLines (digestFile().loadFileAsString());
    for (const auto& line : lines)
        if (line.containsChar (' '))
            digests[line.upToFirstOccurrenceOf (" ", false, false)] = line.fromFirstOccurrenceOf (" ", false, false);
    return digests;
}

void writeDigests (const std::map<juce::String, juce::String>& digests)
{
    juce::String text;
    for (const auto& [name, digest] : digests)
        text << name << " " << digest << "\n";
    digestFile().getParentDirectory().createDirectory();
    digestFile().replaceWithText (text);
}

/** The renders of sound hold the rounding of the Release build, whose -O3 fuses multiplies and
    adds into FMA instructions; a sanitizer build (-O1) does not fuse them, so its samples differ
    in the last bits. The saved states carry a number measured from sound as well: the cabinet's
    trim ("realIrTrimDb") comes from measuring the response's level, so those blocks round like the
    sound.
    There every render and block is still made, under the sanitizer's watch, and the printed lines
    are still compared; the digests of sound and of the blocks that store a measured level are left
    to the Release build. */
bool soundDigestsApply()
{
#if defined(__SANITIZE_ADDRESS__) || defined(__SANITIZE_THREAD__)
    return false;
#else
    return true;
#endif
}

const juce::StringArray soundRenders { "rig-every-unit-ir",      "rig-44k-synthetic-cab",  "rig-cab-model",
                                       "scene-render",           "model-alone",            "ir-alone",
                                       "ir-synthetic",           "scene-state-block",      "user-scene-state-block",
                                       "standalone-state-file",  "standalone-backup-file" };

juce::String digestOf (const juce::MemoryBlock& bytes)
{
    return juce::SHA256 (bytes).toHexString();
}

juce::String digestOfFile (const juce::File& file)
{
    juce::MemoryBlock bytes;
    file.loadFileAsData (bytes);
    return digestOf (bytes);
}

juce::String digestOfText (const std::string& text)
{
    return digestOf (juce::MemoryBlock (text.data(), text.size()));
}

/** A short room-like response: seeded noise under an exponential decay. */
std::vector<float> roomResponse (double rate, int length)
{
    std::mt19937 generator (7);
    std::uniform_real_distribution<float> noise (-1.0f, 1.0f);
    std::vector<float> response ((size_t) length);
    for (int i = 0; i < length; ++i)
        response[(size_t) i] = 0.4f * noise (generator) * (float) std::exp (-12.0 * i / rate);
    response[0] = 1.0f;
    return response;
}

/** Two notes and a chord's worth of strings, loud enough to drive every stage. */
std::vector<float> guitarPhrase (double rate, int length)
{
    auto phrase = pluckedString (82.41, rate, length, 3);
    const auto second = pluckedString (196.0, rate, length, 5);
    for (int i = length / 3; i < length; ++i)
        phrase[(size_t) i] += 0.7f * second[(size_t) (i - length / 3)];
    for (auto& sample : phrase)
        sample *= 0.6f;
    return phrase;
}

const juce::StringArray everyUnitOn {
    "--set", "comp_on=1",       "--set", "katana_on=1",     "--set", "bb_on=1",     "--set", "klon_on=1",
    "--set", "aqua_on=1",       "--set", "chorus_on=1",     "--set", "biamp_on=1",  "--set", "hp_mode=1",
    "--set", "deep=1",          "--set", "bright=1",        "--set", "bloom=0.6",   "--set", "cab_voice=2",
    "--set", "eq_low=3",        "--set", "eq_high=-4",      "--set", "noise_gate=0.3",
    "--set", "vidov_trem_mode=1", "--set", "vidov_reverb_mode=2",
};

class IdenticalOutput : public ::testing::Test
{
protected:
    juce::File folder = juce::File::getSpecialLocation (juce::File::tempDirectory)
                            .getNonexistentChildFile ("rigforge-identical-output", {}, false);
    juce::File in48 = folder.getChildFile ("phrase48.wav");
    juce::File in44 = folder.getChildFile ("phrase44.wav");
    juce::File ir = folder.getChildFile ("room.wav");
    std::map<juce::String, juce::String> digests;

    void SetUp() override
    {
        folder.deleteRecursively();
        folder.createDirectory();
        writeMonoWav (in48, guitarPhrase (48000.0, 24000), 48000.0);
        writeMonoWav (in44, guitarPhrase (44100.0, 22050), 44100.0);
        writeMonoWav (ir, roomResponse (48000.0, 12000), 48000.0);
    }

    void TearDown() override { folder.deleteRecursively(); }

    juce::String path (const char* name) const { return folder.getChildFile (name).getFullPathName(); }

    /** Runs the tool and records the digest of the file it wrote, or of what it printed. */
    void record (const juce::String& name, juce::StringArray arguments, const char* outputFile = nullptr)
    {
        const auto run = runRenderTool (arguments, false);
        ASSERT_EQ (run.exitCode, 0) << name << ": " << run.output;
        digests[name] = outputFile != nullptr ? digestOfFile (folder.getChildFile (outputFile)) : digestOfText (run.output);
    }
};

TEST_F (IdenticalOutput, EveryRenderAndStoredBlockMatchesItsDigest)
{
    juce::StringArray wholeRig { "--in", in48.getFullPathName(), "--out", path ("rig.wav"), "--block", "64",
                                 "--default-model", "--ir", ir.getFullPathName() };
    wholeRig.addArray (everyUnitOn);
    record ("rig-every-unit-ir", wholeRig, "rig.wav");

    juce::StringArray converted { "--in", in44.getFullPathName(), "--out", path ("rig44.wav"), "--block", "100",
                                  "--default-model", "--synthetic-cab", "--set", "eq_position=1", "--set", "aqua_on=1" };
    record ("rig-44k-synthetic-cab", converted, "rig44.wav");

    record ("rig-cab-model", { "--in", in48.getFullPathName(), "--out", path ("cabnam.wav"), "--default-model", "--cab-model",
                               defaultModel().getFullPathName(), "--cab-mode", "nam", "--set", "cab_trim=-12" },
            "cabnam.wav");

    record ("scene-state-block", { "--in", in48.getFullPathName(), "--out", path ("scene.wav"), "--scene", "4", "--set",
                                   "input=3.5", "--set", "postNamExpanderEnabled=0", "--set", "noiseGateThresholdDb=-42",
                                   "--save-state", path ("state.bin") },
            "state.bin");
    digests["scene-render"] = digestOfFile (folder.getChildFile ("scene.wav"));

    record ("model-alone", { "model", defaultModel().getFullPathName(), "--in", in48.getFullPathName(), "--out",
                             path ("model.wav"), "--block", "37" },
            "model.wav");
    record ("ir-alone", { "ir", ir.getFullPathName(), "--in", in44.getFullPathName(), "--out", path ("ir.wav") }, "ir.wav");
    record ("ir-synthetic", { "ir", "--synthetic", "--in", in48.getFullPathName(), "--out", path ("syn.wav"), "--block", "512" },
            "syn.wav");
    record ("tuner-lines", { "tuner", "--in", in48.getFullPathName(), "--block", "64" });
    record ("autolevel-lines", { "autolevel", defaultModel().getFullPathName(), "--synthetic-cab" });

    // A user scene saved into slot 3 of that rig, renamed, with a trim of its own.
    juce::MemoryBlock block;
    ASSERT_TRUE (folder.getChildFile ("state.bin").loadFileAsData (block));
    {
        RigforgeAudioProcessor processor (rigforge::ProcessorOptions::isolated());
        processor.setStateInformation (block.getData(), (int) block.getSize());
        processor.setParameterValue ("scene_preset", 9.0f);
        for (int tick = 0; tick < 6; ++tick)
            processor.runHousekeepingTick();
        processor.setParameterValue ("klon_gain", 0.71f);
        processor.saveCurrentUserScene();
        processor.renameUserScene (2, "Klon Lead");
        block.reset();
        processor.getStateInformation (block);
    }
    digests["user-scene-state-block"] = digestOf (block);

    // The standalone state files hold the state block and, beside it, the scenes' backup.
    const auto stateFolder = folder.getChildFile ("standalone");
    stateFolder.createDirectory();
    rigforge::StandaloneStateFiles files (
        rigforge::StandaloneStateFiles::Locations::inFolder (stateFolder, folder.getChildFile ("shell.settings")));
    files.save (block);
    digests["standalone-state-file"] = digestOfFile (stateFolder.getChildFile (rigforge::StandaloneStateFiles::kStateFileName));
    digests["standalone-backup-file"] = digestOfFile (stateFolder.getChildFile (rigforge::StandaloneStateFiles::kBackupFileName));

    if (writingDigests())
    {
        writeDigests (digests);
        GTEST_SKIP() << "digests written to " << digestFile().getFullPathName();
    }

    const auto expected = readDigests();
    ASSERT_EQ (expected.size(), digests.size()) << "digest file: " << digestFile().getFullPathName();
    for (const auto& [name, digest] : digests)
    {
        if (! soundDigestsApply() && soundRenders.contains (name))
        {
            std::cout << "[identical output] " << name << ": rendered, digest not compared in a sanitizer build\n";
            continue;
        }
        EXPECT_EQ (digest, expected.at (name)) << name << " changed";
    }
}
} // namespace
