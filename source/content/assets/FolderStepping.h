#pragma once

// Previous / next through a folder: which files of the current file's folder a kind of asset
// steps through, in the order a file manager shows them, and which to try from a given file.

#include <vector>

#include <juce_core/juce_core.h>

#include "content/assets/AssetKind.h"

namespace rigforge::stepping
{
/** The extensions (lower case, with the dot) the kind's file chooser offers. */
juce::StringArray extensionsFor (AssetKind kind);

/** True when `a` comes before `b` in natural order: names compared without case and with runs of
    digits as numbers ("amp 2" before "amp 10"), the extension only breaking ties. */
bool naturallyBefore (const juce::File& a, const juce::File& b);

/** The regular files of `folder` whose extension (any case) is one of `extensions`, hidden files
    left out, in natural order. */
std::vector<juce::File> filesInNaturalOrder (const juce::File& folder, const juce::StringArray& extensions);

/** Where stepping starts: a folder and the file in it that plays now (an empty File when none
    of its files does, so that next starts at the first file and previous at the last). */
struct Position
{
    juce::File folder;
    juce::File current;
};

/** Where stepping starts for an asset loaded from `loadedPath`. Loads copy a file into the
    library, so the loaded path is often that copy: stepping goes on in the folder the player
    chose from, which is `lastChosen` when it has the loaded file's name, else the file of that
    name in `lastBrowseFolder`. With nothing loaded (or the default model, or the built-in
    cabinet: an empty `loadedPath`), stepping starts before the first file of `fallbackFolder`. */
Position startingPoint (const juce::String& loadedPath, const juce::File& lastChosen, const juce::String& lastBrowseFolder,
                        const juce::File& fallbackFolder);

/** The files to try, in order, when stepping from `from` by `direction` (+1 next, -1 previous):
    every other file of the folder once, starting with the neighbour and wrapping round. When
    the current file is no longer in the folder, stepping starts from where it would sort. */
std::vector<juce::File> candidates (const Position& from, int direction, const juce::StringArray& extensions);
} // namespace rigforge::stepping
