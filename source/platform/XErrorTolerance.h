#pragma once

// Our programs that are not JUCE applications (rigforge-render, the test runner) get no X error
// handler from JUCE, so Xlib's default one ends them at the first X error. On an X server without
// a window manager (a virtual one under xvfb-run) the first window JUCE makes already causes one:
// JUCE sets its WM_PROTOCOLS property, an atom that only a window manager creates. The
// application itself has JUCE's forgiving handler; this gives the others the same.

namespace rigforge
{
/** Installs a handler that ignores X errors (once per process). False when libX11 cannot be
    loaded, in which case there is no X display to use either. */
bool tolerateXErrors();
} // namespace rigforge
