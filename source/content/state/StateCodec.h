#pragma once

// The plug-in state block both ways: the parameter tree plus files, settings, user scene slots
// and scene trims, as XML inside JUCE's binary wrapper ("VC2!", size, UTF-8 text, zero byte).

#include <optional>

#include <juce_data_structures/juce_data_structures.h>

#include "content/state/SavedState.h"

namespace rigforge
{
class StateCodec
{
public:
    /** Everything a state block is written from. */
    struct Contents
    {
        juce::ValueTree parameters; // a copy of the parameter tree
        SavedAssets assets;
        bool modelIsDefault = false; // the model in use is the one from the application resources
        SavedSettings settings;      // realIrTrimDb as it should be written
        SavedScenes scenes;
        MidiBindings midiBindings;
    };

    /** What a block restores. */
    struct Restored
    {
        /** A "PARAMETERS" tree holding only the block's "PARAM" children. */
        juce::ValueTree parameters;
        SavedAssets assets;        // cabMode clamped to 0..2
        int unclampedCabMode = 0;  // decides which cabinet the restore activates
        SavedSettings settings;    // realIrTrimDb snapped to a legacy step; browse folders that no longer exist emptied
        SavedScenes scenes;
        MidiBindings midiBindings; // none when the block has none
    };

    /** One load a restore starts. */
    struct AssetLoad
    {
        juce::String path;
        juce::MemoryBlock bookmark;
        bool activate = false;
    };

    struct RestoreLoads
    {
        std::optional<AssetLoad> model, impulseResponse, cabModel;
        bool installSyntheticCab = false;
    };

    /** A copy of the parameter tree with its "PARAM" children in host order (the tree itself keeps
        them in whatever order they were added), followed by any others. */
    static juce::ValueTree inParameterOrder (const juce::ValueTree& tree, const juce::StringArray& idsInOrder);

    static std::unique_ptr<juce::XmlElement> toXml (const Contents& contents);
    static void write (const Contents& contents, juce::MemoryBlock& block);

    /** Reads a block. Nothing for blocks that are not a Rigforge state (no XML, or XML without
        any of the state's elements or attributes). Slots without stored values take
        `valuesBeforeRestore`. */
    static std::optional<Restored> read (const void* data, int sizeInBytes, const std::vector<float>& valuesBeforeRestore);

    /** Whether a block is a state this program can restore. */
    static bool isStateBlock (const juce::MemoryBlock& block);

    /** The loads a restore starts, from what it read. */
    static RestoreLoads planLoads (const Restored& restored);

    /** Older versions stored the IR trim in 6 dB steps: the nearest of 0, -6, -12, -18, -24 (a tie
        keeps the step nearer 0). */
    static float snapLegacyIrTrim (float dB) noexcept;
};
} // namespace rigforge
