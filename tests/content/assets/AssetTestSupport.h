#pragma once

// Fixtures for the asset loading and model stage tests: small models whose output is known from
// their weights, impulse-response files, an asset loader over a temporary library, and a file
// that holds a load until the test lets it go.

#include <fcntl.h>
#include <sys/stat.h>
#include <unistd.h>

#include <optional>

#include <nlohmann/json.hpp>

#include "content/assets/AssetLoader.h"
#include "support/TemporaryFolder.h"

namespace rigforge::test
{
/** A one-channel ConvNet with one kernel-2 block, Hardtanh and a unit head: for |inputs| below 1,
    y[t] = previousTap·x[t − dilation] + currentTap·x[t]. */
inline nlohmann::json linearModelDocument (float previousTap, float currentTap, int dilation = 1,
                                           std::optional<double> sampleRate = {}, const std::string& gearType = {})
{
    nlohmann::json document {
        { "version", "0.5.4" },
        { "architecture", "ConvNet" },
        { "config", { { "channels", 1 }, { "dilations", { dilation } }, { "batchnorm", false }, { "activation", "Hardtanh" } } },
        { "weights", { previousTap, currentTap, 0.0f, 1.0f, 0.0f } },
    };
    if (sampleRate)
        document["sample_rate"] = *sampleRate;
    if (! gearType.empty())
        document["metadata"] = { { "gear_type", gearType } };
    return document;
}

/** The auto-level words of a load of the identity model below: it plays the test phrase at its
    own level, -19.0 dB, and +3.9 dB brings that to the common -15.1 dB. */
inline constexpr const char* kIdentityModelCal = " (Model cal +3.9 dB)";

/** y[t] = x[t] for |x| < 1. */
inline nlohmann::json identityModelDocument (std::optional<double> sampleRate = {}, const std::string& gearType = {})
{
    return linearModelDocument (0.0f, 1.0f, 1, sampleRate, gearType);
}

/** A one-layer LSTM of eight cells with small weights: a model of realistic shape and cost. */
inline nlohmann::json smallLstmDocument (std::optional<double> sampleRate = {})
{
    constexpr int hidden = 8;
    constexpr int weightCount = 4 * hidden * (1 + hidden) + 4 * hidden + 2 * hidden + hidden + 1;
    std::vector<float> weights (weightCount);
    for (int i = 0; i < weightCount; ++i)
        weights[(size_t) i] = 0.05f * (float) ((i * 7) % 11 - 5);
    nlohmann::json document { { "version", "0.5.4" },
                              { "architecture", "LSTM" },
                              { "config", { { "num_layers", 1 }, { "input_size", 1 }, { "hidden_size", hidden } } },
                              { "weights", weights } };
    if (sampleRate)
        document["sample_rate"] = *sampleRate;
    return document;
}

inline juce::File writeModel (const juce::File& file, const nlohmann::json& document)
{
    file.getParentDirectory().createDirectory();
    file.replaceWithText (document.dump());
    return file;
}

/** A mono 32-bit float WAV file. */
inline juce::File writeFloatWav (const juce::File& file, const std::vector<float>& samples, int sampleRate)
{
    juce::MemoryOutputStream out;
    const auto dataBytes = (juce::uint32) (samples.size() * 4);
    out.write ("RIFF", 4);
    out.writeInt ((int) (36 + dataBytes));
    out.write ("WAVEfmt ", 8);
    out.writeInt (16);
    out.writeShort (3);
    out.writeShort (1);
    out.writeInt (sampleRate);
    out.writeInt (sampleRate * 4);
    out.writeShort (4);
    out.writeShort (32);
    out.write ("data", 4);
    out.writeInt ((int) dataBytes);
    out.write (samples.data(), dataBytes);
    file.getParentDirectory().createDirectory();
    file.replaceWithData (out.getData(), out.getDataSize());
    return file;
}

/** A named pipe: a load that opens it waits until the test writes the file's contents. */
class HeldFile
{
public:
    explicit HeldFile (const juce::File& where) : file (where)
    {
        where.getParentDirectory().createDirectory();
        ::mkfifo (where.getFullPathName().toRawUTF8(), 0600);
    }

    /** A load still waiting is let go with an empty file, so that nothing hangs on a failed test. */
    ~HeldFile()
    {
        if (! released)
        {
            const int pipe = ::open (file.getFullPathName().toRawUTF8(), O_WRONLY | O_NONBLOCK);
            if (pipe >= 0)
                ::close (pipe);
        }
    }

    /** Lets the waiting load read `contents` (blocks until the load opens the pipe). */
    void release (const std::string& contents)
    {
        released = true;
        if (std::FILE* pipe = std::fopen (file.getFullPathName().toRawUTF8(), "wb"))
        {
            std::fwrite (contents.data(), 1, contents.size(), pipe);
            std::fclose (pipe);
        }
    }

    const juce::File file;

private:
    bool released = false;
};

/** An asset loader over a temporary library, with hooks that count their calls. */
struct LoaderFixture
{
    explicit LoaderFixture (bool useLibrary = true)
        : loader (state, LibraryFolders (folder.file ("Library"), useLibrary), countingHooks())
    {
    }

    AssetHooks countingHooks()
    {
        AssetHooks hooks;
        hooks.rerunAutoLevel = [this] { ++autoLevelRuns; };
        hooks.runSceneWatchers = [this] { ++sceneWatcherRuns; };
        hooks.selectFirstScene = [this] { ++firstSceneSelections; };
        hooks.saveStateNow = [this] { ++immediateSaves; };
        hooks.cabTrimDb = [] { return 0.0f; };
        return hooks;
    }

    /** Waits for the loads to end; the status message afterwards. */
    juce::String settle()
    {
        EXPECT_TRUE (loader.waitUntilIdle (20000));
        return state.getStatusMessage();
    }

    juce::File models() const { return folder.file ("Library").getChildFile ("Models"); }
    juce::File irs() const { return folder.file ("Library").getChildFile ("IRs"); }
    juce::File cabs() const { return folder.file ("Library").getChildFile ("NAM Cabs"); }

    template <typename Read>
    auto locked (Read read)
    {
        const StateLock::ScopedLockType lock (state.stateLock);
        return read (state.assets);
    }

    TemporaryFolder folder;
    RigState state;
    std::atomic<int> autoLevelRuns { 0 }, sceneWatcherRuns { 0 }, firstSceneSelections { 0 }, immediateSaves { 0 };
    AssetLoader loader;
};
} // namespace rigforge::test
