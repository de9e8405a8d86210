/*
 * Generates the stress test's assets into a temporary folder and makes random rig changes on a
 * processor, all drawn from one seeded `std::mt19937` so a given seed repeats the same sequence.
 * `StressFiles` writes models, impulse responses and cabinet models at several rates, plus
 * unreadable and absent paths, and keeps their full paths. `RigActions::runOne` picks a weighted
 * kind of change and calls the processor, and helpers handle MIDI bindings, saved states and level
 * matching. `settleOnKnownRig` waits for pending loads, then loads the first model and first
 * response.
 */
#include "engine/StressRig.h"

#include <sstream>

#include <gtest/gtest.h>

#include "content/assets/AssetTestSupport.h"
#include "content/parameters/ParameterIds.h"
#include "support/Signals.h"

namespace rigforge::test
{
namespace
{
/** A decaying noise burst: a plausible cabinet response of `length` samples. */
std::vector<float> decayingNoise (int length, unsigned seed)
{
    // Starts from white noise at amplitude 0.5 and shapes it with an exponential fade.
    auto response = whiteNoise (length, seed, 0.5f);
    for (int i = 0; i < length; ++i)
        response[(size_t) i] *= std::exp (-6.0f * (float) i / (float) length);
    return response;
}
} // namespace

StressFiles::StressFiles()
{
    const auto path = [] (const juce::File& file) { return file.getFullPathName(); };
    // Order matters: `settleOnKnownRig` loads `models[0]` and `responses[0]`, so the first entry
    // of each list must stay a readable file.
    models = {
        path (writeModel (folder.file ("lstm48.nam"), smallLstmDocument (48000.0))),
        path (writeModel (folder.file ("lstm.nam"), smallLstmDocument())),
        path (writeModel (folder.file ("convnet44.nam"), linearModelDocument (0.3f, 0.6f, 2, 44100.0))),
        path (writeModel (folder.file ("identity96.nam"), identityModelDocument (96000.0))),
        path (folder.write ("broken.nam", "{ \"architecture\": \"LSTM\", \"config\": ")),
        path (folder.file ("missing.nam")),
    };
    // Rates 44100, 96000 and 48000 and lengths 2000, 6000 and 48 differ so conversion and short
    // responses are both reached.
    responses = {
        path (writeFloatWav (folder.file ("cab44.wav"), decayingNoise (2000, 3), 44100)),
        path (writeFloatWav (folder.file ("cab96.wav"), decayingNoise (6000, 4), 96000)),
        path (writeFloatWav (folder.file ("short48.wav"), decayingNoise (48, 5), 48000)),
        path (folder.write ("broken.wav", "RIFF....WAVEfmt nothing more")),
        path (folder.file ("missing.wav")),
    };
    cabinetModels = {
        path (writeModel (folder.file ("cab48.nam"), identityModelDocument (48000.0))),
        path (writeModel (folder.file ("cab96.nam"), linearModelDocument (0.5f, 0.4f, 1, 96000.0))),
        path (folder.write ("brokencab.nam", "[]")),
    };
}

RigActions::RigActions (RigforgeAudioProcessor& processorToChange, const StressFiles& stressFiles, unsigned seed)
    : processor (processorToChange), files (stressFiles), random (seed)
{
}

// Returns a uniform integer in [0, limit - 1]; every random choice in this class draws from the
// same generator, so call order fixes the sequence.
int RigActions::below (int limit) { return std::uniform_int_distribution<int> (0, limit - 1) (random); }

// Gives 1 to 8 milliseconds.
int RigActions::pause() { return 1 + below (8); }

const juce::String& RigActions::pick (const std::vector<juce::String>& paths) { return paths[(size_t) below ((int) paths.size())]; }

void RigActions::runOne()
{
    // Weighted: loads and scenes often, the heavy whole-rig reset (the default model) rarely.
    static constexpr const char* kinds[] = { "model",  "model",   "response", "response", "cabinet model", "cabinet model",
                                             "clear",  "cab type", "synthetic", "scene",   "scene",         "state",
                                             "state",  "tuner",   "level match", "parameter", "housekeeping", "midi",
                                             "reset" };
    // The 19 kinds normally draw from the first 18, so "reset" is excluded. Only when `made` is 9,
    // 19, 29 and so on does the range include it, giving it a 1 in 19 chance on every tenth call.
    // Listing a kind twice doubles its weight.
    const std::string kind = kinds[below ((int) std::size (kinds) - (made % 10 == 9 ? 0 : 1))];
    ++madeByKind[kind];
    ++made;

    if (kind == "model")
        processor.loadModelAsync (pick (files.models), {}, coin());
    else if (kind == "response")
        processor.loadIrAsync (pick (files.responses), {}, false, coin());
    else if (kind == "cabinet model")
        processor.loadCabNamAsync (pick (files.cabinetModels), {}, false, coin());
    else if (kind == "clear")
        processor.clearCab();
    else if (kind == "cab type")
        processor.setCabMode (below (3));
    else if (kind == "synthetic")
        processor.installDefaultCab();
    else if (kind == "scene")
        processor.applyScene (below (15));
    else if (kind == "state")
        saveOrRestoreState();
    else if (kind == "tuner")
    {
        // `below (2)` gives 0 or 1, switching the tuner off or on; the readout and count are read
        // just to exercise them during playback.
        processor.setParameterValue (ParamIDs::tunerOn, (float) below (2));
        (void) processor.getTunerReadout();
        (void) processor.getTunerAnalysisCount();
    }
    else if (kind == "level match")
        levelMatch();
    else if (kind == "parameter")
    {
        static constexpr const char* switches[] = { ParamIDs::eqPosition, ParamIDs::eqOn, ParamIDs::driveOrder, ParamIDs::biampOn,
                                                    ParamIDs::hpMode, ParamIDs::katanaOn, ParamIDs::aquaOn, ParamIDs::compOn };
        processor.setParameterValue (switches[below ((int) std::size (switches))], (float) below (2));
    }
    else if (kind == "housekeeping")
        processor.runHousekeepingTick();
    else if (kind == "midi")
        changeMidi();
    else
        processor.resetRig();
}

void RigActions::changeMidi()
{
    // The bindings, learn and the channel change while the audio thread plays random MIDI.
    const auto target = *MidiTarget::fromKey (below (kNumMidiTargets));
    // Cases 0 to 4 each have a 1 in 6 chance; the default case takes the remaining value 5.
    switch (below (6))
    {
        case 0: processor.bindMidiCc (below (8), target, coin()); break;
        case 1: processor.forgetMidiCc (target); break;
        case 2: processor.learnMidiCc (target); break;
        case 3: processor.cancelMidiLearn(); break;
        case 4: processor.setMidiToggleMode (target, coin()); break;
        default: processor.setMidiChannel (below (3)); break;
    }
}

void RigActions::saveOrRestoreState()
{
    // The first call always saves because nothing is stored yet; after that a coin decides between
    // saving and restoring.
    if (savedStates.empty() || coin())
    {
        juce::MemoryBlock state;
        processor.getStateInformation (state);
        // At most four states are kept; once full, a new one overwrites a random slot.
        if (savedStates.size() < 4)
            savedStates.push_back (std::move (state));
        else
            savedStates[(size_t) below (4)] = std::move (state);
        return;
    }
    const auto& state = savedStates[(size_t) below ((int) savedStates.size())];
    processor.setStateInformation (state.getData(), (int) state.getSize());
}

void RigActions::levelMatch()
{
    switch (below (4))
    {
        case 0: processor.requestLevelMatch(); break;
        case 1: processor.saveSceneMatch(); break;
        case 2: processor.resetSceneMatch(); break;
        default: (void) processor.getLevelMatchStatus(); break;
    }
}

std::string RigActions::summary() const
{
    std::ostringstream text;
    for (const auto& [kind, times] : madeByKind)
        text << (text.tellp() > 0 ? ", " : "") << kind << " " << times;
    return text.str();
}

void RigActions::settleOnKnownRig()
{
    // Waits once before changing anything so a load still in flight cannot replace the rig chosen
    // below.
    processor.waitForAssetLoads (120000);
    processor.applyScene (1);
    processor.resetSceneMatch();
    processor.setParameterValue (ParamIDs::tunerOn, 0.0f);
    processor.loadIrAsync (files.responses[0], {}, false, true);
    processor.loadModelAsync (files.models[0], {}, false);
    // The second wait covers the response and model just queued, so the housekeeping tick that
    // follows can hand them over.
    processor.waitForAssetLoads (120000);
    processor.runHousekeepingTick();
}
} // namespace rigforge::test
