#pragma once

// `--model`, `--default-model`, `--ir`, `--synthetic-cab`, `--cab-model` and `--cab-mode`: play
// the rig with an amplifier model and a cabinet, loaded through the processor's own load threads.

#include <optional>

#include "RenderTool.h"
#include "engine/RigforgeAudioProcessor.h"

namespace rigforge::render
{
struct AssetOptions
{
    juce::File model, impulseResponse, cabinetModel;
    bool defaultModel = false;
    bool syntheticCabinet = false;
    std::optional<int> cabMode;

    bool any() const noexcept;
};

/** Takes `option` (and its value) when it is one of the asset options; false otherwise. */
bool parseAssetOption (const juce::String& option, Arguments& args, AssetOptions& options);

/** Loads the model, then the cabinet, then sets the cabinet type, waiting for each load and
    printing its status line. A failed load is a ToolError carrying the status message. The
    processor must have been prepared for the render's rate and block size. */
void loadAssets (RigforgeAudioProcessor& processor, const AssetOptions& options);

juce::String assetOptionsHelp();
} // namespace rigforge::render
