#pragma once

// The three file choosers of the header bar (amplifier model, impulse response, cabinet model):
// where each opens, and what a chosen file sets off.

#include <array>
#include <memory>

#include <juce_gui_basics/juce_gui_basics.h>

#include "content/assets/AssetLoader.h"

namespace rigforge
{
/** What a file dialog is asked to show. */
struct FileChoice
{
    juce::String title;
    juce::File startFolder;
    juce::String patterns;
};

/** Shows a file dialog for opening one file and calls `onChosen` with the result, or with an
    empty File when the player cancels. */
using FileDialog = std::function<void (const FileChoice&, std::function<void (const juce::File&)> onChosen)>;

class AssetFileChoosers
{
public:
    explicit AssetFileChoosers (AssetLoader& loader) : assets (loader) {}

    /** Replaces JUCE's file chooser with another dialog: tests and tools pick files through it
        the way a player picks them in the window. An empty function brings JUCE's back. */
    void setFileDialog (FileDialog dialog) { fileDialog = std::move (dialog); }

    void showModelFileChooser();
    void showIrFileChooser();
    void showCabNamFileChooser();

    /** The header bar's cabinet-load action: the chooser of the current cabinet type. */
    void showCabFileChooserForMode();

    /** Loads a file as if the player had picked it in the kind's chooser: the folder is
        remembered for the next chooser, and a response or cabinet model becomes the cabinet. */
    void loadChosenFile (AssetKind kind, const juce::File& file);
    /** The file last loaded through `loadChosenFile` for the kind (an empty File before one). */
    juce::File lastChosenFile (AssetKind kind) const;

    /** The last model folder unless it is gone or holds the default model, else the models
        folder, else the Music folder. */
    static juce::File modelStartFolder (const juce::String& lastModelBrowseDir, const juce::File& defaultModel,
                                        const juce::File& modelsFolder);
    /** The current response's folder when it is a real file, else the IRs folder. */
    static juce::File irStartFolder (const juce::String& irPath, const juce::File& irsFolder);
    /** The current cabinet model's folder, else the last cabinet-model folder, else the cabinet
        models folder, else the Music folder. */
    static juce::File cabNamStartFolder (const juce::String& cabNamPath, const juce::String& lastCabNamBrowseDir,
                                         const juce::File& cabsFolder);

private:
    using ResultHandler = std::function<void (const juce::File&)>;
    void launch (const FileChoice& choice, ResultHandler onResult);
    void showJuceChooser (const FileChoice& choice, std::function<void (const juce::File&)> onChosen);

    AssetLoader& assets;
    FileDialog fileDialog;
    std::array<juce::File, 3> lastChosen;
    std::unique_ptr<juce::FileChooser> chooser;
};
} // namespace rigforge
