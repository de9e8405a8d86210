#include "content/RigState.h"

#include "platform/Console.h"

namespace rigforge
{
void RigState::setStatusMessage (const juce::String& text)
{
    bool logging = false;
    {
        const juce::SpinLock::ScopedLockType lock (stateLock);
        assets.statusMessage = text;
        logging = settings.debugLoggingEnabled;
    }
    if (logging)
        writeDebugLine ("[Rigforge] " + text);
}

void RigState::setStatusMessageQuietly (const juce::String& text)
{
    const juce::SpinLock::ScopedLockType lock (stateLock);
    assets.statusMessage = text;
}

juce::String RigState::getStatusMessage() const
{
    const juce::SpinLock::ScopedLockType lock (stateLock);
    return assets.statusMessage;
}
} // namespace rigforge
