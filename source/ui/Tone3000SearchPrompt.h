#pragma once

// The "Tone3000 NAM Search" prompt: described as data (its message, whether it asks for a key,
// the initial texts of its fields), built as a JUCE AlertWindow from that, and read back into the
// answers. Showing it modally is a thin shell on top, which tests replace.

#include <functional>
#include <memory>

#include <juce_gui_basics/juce_gui_basics.h>

#include "online/Tone3000SearchForm.h"

namespace rigforge
{
struct Tone3000SearchPromptContent
{
    juce::String title;
    juce::String message;
    /** The initial field texts; `hasTokenField` says whether the prompt asks for a key. */
    Tone3000SearchAnswers initial;
};

namespace tone3000prompt
{
inline constexpr const char* kTitle = "Tone3000 NAM Search";
inline constexpr const char* kConnectedMessage =
    "Search Tone3000 NAMs by tone, creator, brand, or tags. Your saved Tone3000 login will be reused.";
inline constexpr const char* kNotConnectedMessage =
    "Connect with your Tone3000 API key, then search Tone3000 NAMs by tone, creator, brand, or tags.";
inline constexpr juce::juce_wchar kPasswordCharacter = 0x2022; // •
inline constexpr int kShowResults = 1, kCancel = 0;
} // namespace tone3000prompt

/** The prompt for a stored key (or none) and the request it starts from. */
Tone3000SearchPromptContent makeTone3000SearchPrompt (bool connected, const Tone3000SearchRequest& initial);

/** The alert window the prompt shows as, with its fields in order and its two buttons. */
std::unique_ptr<juce::AlertWindow> makeTone3000SearchPromptWindow (const Tone3000SearchPromptContent& content);

/** What the window's fields and boxes hold. */
Tone3000SearchAnswers readTone3000SearchPromptAnswers (const juce::AlertWindow& window);

/** Called with the pressed button's result (1 "Show Results", 0 "Cancel") and the answers. */
using Tone3000SearchPromptCallback = std::function<void (int result, const Tone3000SearchAnswers& answers)>;

/** Shows the window modally without blocking; it deletes itself once the callback has run. */
void showTone3000SearchPromptWindow (const Tone3000SearchPromptContent& content, Tone3000SearchPromptCallback callback);
} // namespace rigforge
