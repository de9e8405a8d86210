#pragma once

// Helpers for the scene and saved-state tests: state blocks built by hand from the documented byte
// layout, and processors that keep their state files in a given folder or touch no files at all.

#include <memory>
#include <string>

#include "engine/RigforgeAudioProcessor.h"
#include "support/TemporaryFolder.h"

namespace rigforge::test
{
/** A state block made byte by byte: "VC2!", the little-endian size of the text, the XML
    declaration, a space, `body`, and a zero byte. */
juce::MemoryBlock handBuiltBlock (const std::string& body);

/** Magic and size field around arbitrary text, as handBuiltBlock but without the declaration. */
juce::MemoryBlock wrappedText (const std::string& text);

/** A processor that keeps its standalone state in `stateFolder` and its shell settings in
    `shellSettingsFile`. */
std::unique_ptr<RigforgeAudioProcessor> makeStatefulProcessor (const juce::File& stateFolder, const juce::File& shellSettingsFile);

std::unique_ptr<RigforgeAudioProcessor> makeIsolatedProcessor();

float parameterValue (RigforgeAudioProcessor& processor, const char* id);

/** Housekeeping ticks as the timer would run them. */
void tick (RigforgeAudioProcessor& processor, int count = 1);

/** Enough ticks for a newly selected factory scene to be applied, re-applied and settled. */
void tickUntilSceneSettled (RigforgeAudioProcessor& processor);

juce::MemoryBlock stateOf (RigforgeAudioProcessor& processor);
void restore (RigforgeAudioProcessor& processor, const juce::MemoryBlock& block);
} // namespace rigforge::test
