/*
 * Supplies the program's one SwapControl, which checks the GLX extension string of the current
 * display and then reads or writes the swap interval through SDL. Set keeps each interval it
 * applied in a file-level value. ReapplySwapInterval puts that value on whatever window is
 * current, so it must run after a context is made current on a new window.
 */
#include "platform/SwapControl.h"

#include <cstring>

#include <GL/glx.h>
#include <SDL.h>

namespace platform
{

namespace
{

// Matches name only as a whole space-separated word. In "GLX_EXT_swap_control_tear
// GLX_EXT_swap_control" the first hit fails because '_' follows it, the search resumes past it,
// and the second hit succeeds.
bool HasGlxExtension(const char* list, const char* name)
{
    const size_t length = std::strlen(name);
    for (const char* p = list; (p = std::strstr(p, name)) != nullptr; p += length) {
        const bool startOk = p == list || p[-1] == ' ';
        const bool endOk = p[length] == ' ' || p[length] == '\0';
        if (startOk && endOk)
            return true;
    }
    return false;
}

const char* GlxExtensions()
{
    Display* display = glXGetCurrentDisplay();
    // Without a current display there is no list to search, so every extension test reads as
    // absent.
    if (!display)
        return "";
    const char* list = glXQueryExtensionsString(display, DefaultScreen(display));
    return list ? list : "";
}

// Stays -1 until a Set succeeds; ReapplySwapInterval does nothing while it is negative.
int g_lastInterval = -1;

class GlxSwapControl : public SwapControl
{
public:
    bool Offered() override
    {
        const char* list = GlxExtensions();
        return HasGlxExtension(list, "GLX_EXT_swap_control") ||
            HasGlxExtension(list, "GLX_MESA_swap_control") ||
            HasGlxExtension(list, "GLX_SGI_swap_control");
    }

    bool Get(int& interval) override
    {
        // SGI swap control cannot be read back.
        const char* list = GlxExtensions();
        if (!HasGlxExtension(list, "GLX_EXT_swap_control") &&
            !HasGlxExtension(list, "GLX_MESA_swap_control"))
            return false;
        interval = SDL_GL_GetSwapInterval();
        return true;
    }

    bool Set(int interval) override
    {
        // SDL applies the interval to the current context, so without one nothing is set or
        // remembered.
        if (SDL_GL_GetCurrentContext() == nullptr || SDL_GL_SetSwapInterval(interval) != 0)
            return false;
        g_lastInterval = interval;
        return true;
    }
};

GlxSwapControl g_system;

} // namespace

SwapControl& SystemSwapControl()
{
    return g_system;
}

// The interval belongs to the window: a new window gets the last one set.
void ReapplySwapInterval()
{
    if (g_lastInterval >= 0)
        SDL_GL_SetSwapInterval(g_lastInterval);
}

} // namespace platform
