#pragma once

// Canned models and a few helpers for the results browser's tests: no network, fetchers are plain
// lambdas, the message box and the browser are recorded instead of shown.

#include <atomic>
#include <memory>
#include <thread>

#include <juce_gui_basics/juce_gui_basics.h>

#include "online/Tone3000Grouping.h"
#include "ui/Tone3000ResultsComponent.h"

namespace rigforge::test
{
inline Tone3000ModelInfo cannedModel (const juce::String& tone, const juce::String& size = "standard",
                                      const juce::String& modelName = {}, const juce::String& toneUrl = "default")
{
    Tone3000ModelInfo m;
    m.id = tone + ":" + size + modelName;
    m.title = tone;
    m.creatorName = "creator-" + tone;
    m.modelName = modelName;
    m.description = "The " + tone + " captured clean and pushed.";
    m.gear = "amp";
    m.size = size;
    m.downloadsCount = 120;
    m.favoritesCount = 7;
    m.toneUrl = toneUrl == "default" ? "https://www.tone3000.com/tones/" + tone.toLowerCase().replace (" ", "-") : toneUrl;
    m.modelUrl = "https://www.tone3000.com/files/" + m.id.replace (" ", "_") + ".nam";
    return m;
}

/** `count` tones named prefix + 1 ... prefix + count, each with `variantsEach` sizes. */
inline std::vector<Tone3000ModelInfo> cannedTones (const juce::String& prefix, int count, int variantsEach = 1)
{
    static const char* sizes[] = { "standard", "lite", "feather", "nano", "xl", "custom", "tiny", "huge" };
    std::vector<Tone3000ModelInfo> models;
    for (int t = 1; t <= count; ++t)
        for (int v = 0; v < variantsEach; ++v)
            models.push_back (cannedModel (prefix + juce::String (t), sizes[v % 8]));
    return models;
}

/** Records what the component would have shown on the desktop. */
struct RecordedDesktop
{
    struct Message { juce::String title, text; };
    std::shared_ptr<std::vector<Message>> messages = std::make_shared<std::vector<Message>>();
    std::shared_ptr<std::vector<juce::URL>> pages = std::make_shared<std::vector<juce::URL>>();

    Tone3000ResultsDesktop desktop() const
    {
        Tone3000ResultsDesktop d;
        d.showMessage = [m = messages] (const juce::String& title, const juce::String& text) { m->push_back ({ title, text }); };
        d.openBrowser = [p = pages] (const juce::URL& page) { p->push_back (page); };
        return d;
    }
};

/** Makes every component created in its lifetime record instead of showing boxes or pages. */
struct ScopedRecordedDesktop : RecordedDesktop
{
    ScopedRecordedDesktop() : previous (Tone3000ResultsComponent::setDefaultDesktop (desktop())) {}
    ~ScopedRecordedDesktop() { Tone3000ResultsComponent::setDefaultDesktop (previous); }
    Tone3000ResultsDesktop previous;
};

/** Runs the message loop until `done` holds or `timeoutMs` passes; true when it held. */
template <typename Predicate>
bool pumpMessagesUntil (Predicate done, int timeoutMs = 5000)
{
    const auto end = juce::Time::getMillisecondCounter() + (juce::uint32) timeoutMs;
    while (! done())
    {
        if (juce::Time::getMillisecondCounter() > end)
            return false;
        juce::MessageManager::getInstance()->runDispatchLoopUntil (5);
    }
    return true;
}

/** A gate a fetcher waits at until the test opens it (shared, so a detached thread may outlive the test). */
struct FetchGate
{
    std::shared_ptr<std::atomic<bool>> open = std::make_shared<std::atomic<bool>> (false);
    std::shared_ptr<std::atomic<int>> returned = std::make_shared<std::atomic<int>> (0);

    Tone3000ResultsComponent::Fetcher fetcher (Tone3000ResultsComponent::FetchResult result, juce::String error = {}) const
    {
        return [o = open, r = returned, result, error] (juce::String& errorOut) {
            while (! o->load())
                std::this_thread::sleep_for (std::chrono::milliseconds (1));
            errorOut = error;
            ++*r;
            return result;
        };
    }
};

/** The arguments of the constructor, with names, so each test sets only what it needs. */
struct ResultsSetup
{
    juce::String title = "Tone3000 Search Results";
    std::vector<Tone3000ModelInfo> models;
    juce::String countNoun = "tones";
    Tone3000ResultsComponent::ChoiceCallback choice;
    Tone3000ResultsComponent::Fetcher nextPage, firstPage;
    bool hasMore = false;
    int nextPageNumber = 2;
    juce::String selectedKey;
    Tone3000ResultsComponent::ResultsChangedCallback resultsChanged;
    Tone3000ResultsComponent::SelectionChangedCallback selectionChanged;
    Tone3000ResultsComponent::NewSearchCallback newSearch;

    std::unique_ptr<Tone3000ResultsComponent> make() const
    {
        return std::make_unique<Tone3000ResultsComponent> (title, models, buildTone3000ResultGroups (models), countNoun,
                                                           choice, nextPage, firstPage, hasMore, nextPageNumber,
                                                           selectedKey, resultsChanged, selectionChanged, newSearch);
    }
};
} // namespace rigforge::test
