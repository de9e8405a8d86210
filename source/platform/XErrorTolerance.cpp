#include "platform/XErrorTolerance.h"

#include <dlfcn.h>

namespace rigforge
{
namespace
{
// Xlib's handler type, int (*) (Display*, XErrorEvent*), without Xlib's headers.
using XErrorHandler = int (*) (void*, void*);
using SetXErrorHandler = XErrorHandler (*) (XErrorHandler);

int ignoreXError (void*, void*)
{
    return 0;
}
} // namespace

bool tolerateXErrors()
{
    static const bool installed = [] {
        // The same library JUCE loads, so the handler covers JUCE's connection too. It stays
        // loaded for the life of the process.
        void* x11 = dlopen ("libX11.so.6", RTLD_LAZY | RTLD_GLOBAL);
        if (x11 == nullptr)
            return false;
        auto setHandler = reinterpret_cast<SetXErrorHandler> (dlsym (x11, "XSetErrorHandler"));
        if (setHandler == nullptr)
            return false;
        setHandler (ignoreXError);
        return true;
    }();
    return installed;
}
} // namespace rigforge
