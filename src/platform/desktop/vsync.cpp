// Swap interval through the GLX swap-control extensions, looked up at run time.
#include "platform/window.h"

#include <GL/glx.h>

#include <cstring>

namespace {
// True when the space-separated extension list names ext exactly.
bool hasExtension(const char *list, const char *ext) {
    if (!list) return false;
    size_t n = std::strlen(ext);
    // strstr can match a prefix, as GLX_EXT_swap_control does inside GLX_EXT_swap_control_tear.
    // The check requires a space or the string's start before the match and a space or its end
    // after it, and the search resumes past each rejected match.
    for (const char *p = list; (p = std::strstr(p, ext)) != nullptr; p += n)
        if ((p == list || p[-1] == ' ') && (p[n] == ' ' || p[n] == '\0')) return true;
    return false;
}

// Gives null when the name cannot be resolved, which the callers test for.
void (*lookUp(const char *name))() { return glXGetProcAddressARB(reinterpret_cast<const GLubyte *>(name)); }
}  // namespace

bool setSwapInterval(int interval) {
    Display *display = glXGetCurrentDisplay();
    GLXDrawable drawable = glXGetCurrentDrawable();
    // Both extension calls act on the current context, so without one nothing can be set.
    if (!display || !drawable) return false;
    const char *extensions = glXQueryExtensionsString(display, DefaultScreen(display));
    if (hasExtension(extensions, "GLX_EXT_swap_control")) {
        using SwapIntervalEXT = void (*)(Display *, GLXDrawable, int);
        // The EXT entry point returns nothing, so success is assumed once it has been called.
        if (auto set = reinterpret_cast<SwapIntervalEXT>(lookUp("glXSwapIntervalEXT"))) {
            set(display, drawable, interval);
            return true;
        }
    }
    if (hasExtension(extensions, "GLX_MESA_swap_control")) {
        using SwapIntervalMESA = int (*)(unsigned);
        // The MESA entry point applies to the current drawable and returns 0 on success.
        if (auto set = reinterpret_cast<SwapIntervalMESA>(lookUp("glXSwapIntervalMESA")))
            return set(unsigned(interval)) == 0;
    }
    // Neither extension is present, or its entry point could not be found.
    return false;
}
