#include "content/RigState.h"

#include "platform/Console.h"

namespace rigforge
{
void RigState::setStatusMessage (const juce::String& text)
{
    setStatusMessageQuietly (text);
    if (settings.debugLoggingEnabled.load())
        writeDebugLine ("[Rigforge] " + text);
}

void RigState::setStatusMessageQuietly (const juce::String& text)
{
    // The lock is held for a swap only: the replaced message is freed after it.
    auto replacement = text;
    const StateLock::ScopedLockType lock (stateLock);
    assets.statusMessage.swapWith (replacement);
}

juce::String RigState::getStatusMessage() const
{
    const StateLock::ScopedLockType lock (stateLock);
    return assets.statusMessage;
}
} // namespace rigforge
