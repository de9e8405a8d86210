#pragma once

// How long a test waits for work on another thread (a model or cabinet load, a download). A load
// that takes well under a second in the Release build can take half a minute under a sanitizer
// on a busy machine (ThreadSanitizer at low priority took over 30 s for the default model and its
// levelling). A wait only lasts this long when something is wrong, so it is generous.

namespace rigforge::test
{
inline constexpr int kLoadWaitMs = 120000;
}
