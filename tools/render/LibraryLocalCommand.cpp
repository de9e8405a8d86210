/*
 * Lists the library's models and impulse responses as a JSON array on standard output. It reads
 * --library and --model, refuses a named library folder that does not exist, and opens the folders
 * without creating any. scanLocalLibrary then gets the folders, the loaded model and rules built
 * from the models folder and the default model's folder. Each entry it returns goes through
 * localEntryToJson.
 */
#include "LibraryLocalCommand.h"

#include <iostream>

#include "content/assets/DefaultModel.h"
#include "content/library/LocalLibrary.h"

namespace rigforge::render
{
int runLibraryLocalCommand (Arguments args)
{
    juce::File libraryRoot, loadedModel;
    while (! args.empty())
    {
        const auto option = args.next();
        if (option == "--library")
            libraryRoot = fileArgument (args.valueFor (option));
        else if (option == "--model")
            loadedModel = fileArgument (args.valueFor (option));
        else
            throwUnknownOption (option);
    }
    // Checked only when --library was given; an empty file goes on to LibraryFolders unchecked.
    if (libraryRoot != juce::File() && ! libraryRoot.isDirectory())
        throw ToolError ("no library folder at " + libraryRoot.getFullPathName().toStdString());

    // Listing creates nothing: the folders are read where they are.
    const LibraryFolders library (libraryRoot, false);
    // The rules get the library's models folder and the folder that holds the default model.
    const LocalSourceRules rules { library.folder (LibraryKind::models), getDefaultModelFile().getParentDirectory() };
    juce::Array<juce::var> listing;
    for (const auto& entry : scanLocalLibrary (library, loadedModel, rules))
        listing.add (localEntryToJson (entry));
    // The entries appear in the order scanLocalLibrary returns them.
    std::cout << juce::JSON::toString (juce::var (listing), false) << std::endl;
    return 0;
}

juce::String libraryLocalCommandHelp()
{
    return "rigforge-render library local [--library DIR] [--model FILE]\n"
           "  Lists every model and impulse response under DIR's \"Models\", \"IRs\" and \"NAM Cabs\" (default:\n"
           "  the player's library folder), then those beside FILE, as the Library window does: a JSON array,\n"
           "  one object per file with \"name\", \"path\", \"kind\" (amp, pedal, cabinet, IR), \"architecture\",\n"
           "  \"size\", \"sampleRate\", \"loudness\" (null when unknown), \"source\" (own, downloaded, shipped),\n"
           "  \"valid\", \"error\" (the loader's reason for refusing the file), \"bytes\" and \"modified\".\n";
}
} // namespace rigforge::render
