/*
 * Runs the scene level-matching capture on the audio thread. The window raises matchSerial after
 * writing the mode and scene; capture detects the new serial, then starts or clears the capture
 * unit and feeds it each block. A finished reference stores its level and scene in the shared
 * state. A finished target turns its difference from the reference into the scene's match trim.
 * Outcomes are posted as notices for the message thread.
 */
#include "engine/LevelMatchStage.h"

#include "content/levelmatch/LevelMatchMessages.h"

namespace rigforge
{
LevelMatchStage::LevelMatchStage (RigState& rigState) : state (rigState), shared (rigState.levelMatch) {}

void LevelMatchStage::prepare (double sampleRate)
{
    jassert (sampleRate > 0.0);
    unit.prepare ((int) sampleRate);
    // Resetting to −1 means any serial other than −1 counts as a new request at the next capture.
    lastSerial = -1;
    mode = LevelMatchState::modeNone;
    scene = 0;
    announced = false;
}

void LevelMatchStage::capture (const float* left, const float* right, const BlockContext& context)
{
    jassert ((left != nullptr && right != nullptr) || context.numSamples <= 0);
    if (shared.matchSerial.load() != lastSerial)
        takeNewRequest();
    if (! unit.isActive())
        return;

    // Switching scene during a capture cancels it, since the measured level would belong to
    // another scene.
    if (ChainParameters::choiceIndex (context.params.scenePreset) != scene)
    {
        endCapture();
        tell (LevelMatchNotice::Event::captureCancelled);
        return;
    }

    // With a mono output, only the left samples are measured.
    const float* measuredRight = context.numOutputChannels >= 2 ? right : nullptr;
    // add may consume part of the block and report an event; the loop resumes where it stopped
    // until the block is used up or the unit goes inactive.
    for (int done = 0; done < context.numSamples && unit.isActive();)
    {
        const auto step = unit.add (left + done, measuredRight != nullptr ? measuredRight + done : nullptr, context.numSamples - done);
        done += step.consumed;
        if (step.event == LevelMatchCapture::Event::startedPlaying)
            announcePlaying();
        else if (step.event == LevelMatchCapture::Event::finished)
            finish (unit.result());
    }
}

void LevelMatchStage::takeNewRequest()
{
    // The window writes the mode and scene before raising the serial.
    lastSerial = shared.matchSerial.load();
    mode = shared.matchMode.load();
    scene = shared.matchScene.load();
    // A new request resets the playing flag and the announcement.
    shared.capturePlaying.exchange (0);
    announced = false;
    // Modes at reference and above start a capture; lower modes clear any capture that is running.
    if (mode >= LevelMatchState::modeReference)
        unit.start();
    else
        unit.clear();
}

void LevelMatchStage::endCapture()
{
    shared.matchMode.exchange (LevelMatchState::modeNone);
    shared.capturePlaying.exchange (0);
    unit.clear();
}

void LevelMatchStage::announcePlaying()
{
    announced = true;
    shared.capturePlaying.exchange (1);
    tell (mode == LevelMatchState::modeReference ? LevelMatchNotice::Event::capturingReference
                                                 : LevelMatchNotice::Event::capturingTarget);
}

void LevelMatchStage::finish (std::optional<float> levelDb)
{
    // A capture that finishes without a startedPlaying event still announces first, so the window
    // sees the capturing notice before the result.
    if (! announced)
        announcePlaying();
    endCapture();

    if (! levelDb.has_value())
    {
        tell (LevelMatchNotice::Event::nothingPlayed);
        return;
    }

    if (mode == LevelMatchState::modeReference)
    {
        shared.referenceScene.exchange (scene);
        shared.referenceLevelDb.exchange (*levelDb);
        // The valid flag is raised only after the scene and level are stored.
        shared.referenceValid.exchange (1);
        tell (LevelMatchNotice::Event::referenceSet, *levelDb);
    }
    else if (shared.referenceValid.load() == 0)
    {
        tell (LevelMatchNotice::Event::referenceMissing);
    }
    else
    {
        storeTargetMatch (*levelDb);
    }
}

void LevelMatchStage::tell (LevelMatchNotice::Event event, float levelDb) noexcept
{
    state.notices.post (LevelMatchNotice { event, levelDb });
}

void LevelMatchStage::storeTargetMatch (float levelDb)
{
    // A scene without a match-trim slot gets no trim and no notice.
    auto* matchTrim = state.sceneTrims.matchTrim (scene);
    if (matchTrim == nullptr)
        return;

    // The current match trim counts, so that repeating a capture corrects the scene further.
    const float current = levelmatch::clampTrim (matchTrim->load());
    // For example, a reference of −18 dB and a measured −21 dB with a current trim of +1 dB gives
    // −18 + 21 + 1 = +4 dB, which is then clamped.
    const float match = levelmatch::clampTrim (shared.referenceLevelDb.load() - levelDb + current);
    matchTrim->exchange (match);
    tell (LevelMatchNotice::Event::matched, match);
}
} // namespace rigforge
