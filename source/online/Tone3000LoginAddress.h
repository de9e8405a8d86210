#pragma once

// The addresses of a browser login: where the service sends the browser back (our loopback
// callback) and the login page that is opened with it.

#include <juce_core/juce_core.h>

namespace rigforge
{
/** "http://127.0.0.1:<port>/tone3000-auth". */
juce::String tone3000RedirectUrl (int port);

/** The API base address + "/auth?redirect_url=" + the redirect URL escaped as a parameter value
    (letters, digits and "_-.~" stay; every other byte becomes %XX). */
juce::String tone3000LoginPageAddress (const juce::String& apiBaseAddress, int port);
} // namespace rigforge
