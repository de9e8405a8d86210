#include "online/Tone3000LoginAddress.h"

namespace rigforge
{
juce::String tone3000RedirectUrl (int port)
{
    return "http://127.0.0.1:" + juce::String (port) + "/tone3000-auth";
}

juce::String tone3000LoginPageAddress (const juce::String& apiBaseAddress, int port)
{
    return apiBaseAddress + "/auth?redirect_url=" + juce::URL::addEscapeChars (tone3000RedirectUrl (port), true, false);
}
} // namespace rigforge
