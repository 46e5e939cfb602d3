/*
 * Keeps one SDL window and one GL context in file-level state and drives them through a fixed
 * order. InitVideo starts SDL once. OpenWindow fixes the pixel format and creates the hidden
 * window. CreateContext makes the context once. MakeContextCurrent binds it to each new window and
 * re-applies the swap interval. InitGlew then loads entry points once for the whole run.
 * CloseWindow destroys only the window, so the context and its objects carry over to the next
 * OpenWindow. PumpOneEvent turns one SDL event into calls on a WindowEvents sink.
 */
#include "platform/Window.h"

#include <cstdio>
#include <cstdlib>

#include "platform/Gl.h"
#include <SDL.h>

#include "platform/Keys.h"
#include "platform/SwapControl.h"
#include "platform/Text.h"

namespace platform
{

// Defined with the swap control code; declared here so MakeContextCurrent can call it.
void ReapplySwapInterval();

namespace
{

bool g_videoReady = false;
// Null between CloseWindow and the next OpenWindow; OpenWindow refuses to run while it is set.
SDL_Window* g_window = nullptr;
// Created once and never destroyed here, so it outlives every window.
SDL_GLContext g_context = nullptr;
bool g_glewReady = false;
// 0 until the first OpenWindow; after that its bits stay fixed, even if that first open fails
// later on.
int g_bits = 0;

// Registered once by InitVideo, so a full-screen mode is dropped even when the program exits
// without closing its window.
void CloseAtExit()
{
    // A display mode switch must not outlive the program.
    CloseWindow();
}

void SetGlAttributes()
{
    // An unset value (0) or more than 16 bits asks for 8-8-8 colour; 16 or fewer asks for 5-6-5,
    // e.g. bits 16 gives red 5, green 6, blue 5. The attributes take effect at window creation, so
    // OpenWindow sets them before SDL_CreateWindow.
    const bool sixteen = g_bits > 0 && g_bits <= 16;
    SDL_GL_SetAttribute(SDL_GL_RED_SIZE, sixteen ? 5 : 8);
    SDL_GL_SetAttribute(SDL_GL_GREEN_SIZE, sixteen ? 6 : 8);
    SDL_GL_SetAttribute(SDL_GL_BLUE_SIZE, sixteen ? 5 : 8);
    SDL_GL_SetAttribute(SDL_GL_ALPHA_SIZE, 0);
    SDL_GL_SetAttribute(SDL_GL_DEPTH_SIZE, 16);
    SDL_GL_SetAttribute(SDL_GL_STENCIL_SIZE, 0);
    SDL_GL_SetAttribute(SDL_GL_ACCUM_RED_SIZE, 0);
    SDL_GL_SetAttribute(SDL_GL_ACCUM_GREEN_SIZE, 0);
    SDL_GL_SetAttribute(SDL_GL_ACCUM_BLUE_SIZE, 0);
    SDL_GL_SetAttribute(SDL_GL_ACCUM_ALPHA_SIZE, 0);
    SDL_GL_SetAttribute(SDL_GL_DOUBLEBUFFER, 1);
    SDL_GL_SetAttribute(SDL_GL_CONTEXT_PROFILE_MASK, SDL_GL_CONTEXT_PROFILE_COMPATIBILITY);
}

// Searches only display 0 and takes the first entry of exactly that size, whatever its refresh
// rate or pixel format.
bool FindMode(int width, int height, SDL_DisplayMode& found)
{
    // A negative count from SDL means no modes, and the loop does not run.
    const int count = SDL_GetNumDisplayModes(0);
    for (int i = 0; i < count; ++i) {
        SDL_DisplayMode mode;
        if (SDL_GetDisplayMode(0, i, &mode) == 0 && mode.w == width && mode.h == height) {
            found = mode;
            return true;
        }
    }
    return false;
}

} // namespace

bool InitVideo()
{
    // A second call returns early, so the hint, the screen saver switch and the atexit handler
    // happen only once.
    if (g_videoReady)
        return true;
    // Full screen stays put when the focus moves, as on the desktop.
    SDL_SetHint(SDL_HINT_VIDEO_MINIMIZE_ON_FOCUS_LOSS, "0");
    if (SDL_InitSubSystem(SDL_INIT_VIDEO) != 0)
        return false;
    SDL_DisableScreenSaver();
    SDL_StopTextInput();
    g_videoReady = true;
    std::atexit(CloseAtExit);
    return true;
}

std::string VideoError()
{
    return SDL_GetError();
}

bool DisplayModeExists(int width, int height)
{
    SDL_DisplayMode mode;
    return InitVideo() && FindMode(width, height, mode);
}

bool OpenWindow(int width, int height, bool fullscreen, int bits)
{
    if (!InitVideo() || g_window)
        return false;
    // Only the first call picks the colour depth, so every later window gets the same pixel format
    // as the context made on the first one.
    if (g_bits == 0)
        g_bits = bits;
    SetGlAttributes();
    SDL_DisplayMode mode;
    // Full screen fails before any window exists when the exact mode is missing.
    if (fullscreen && !FindMode(width, height, mode))
        return false;
    Uint32 flags = SDL_WINDOW_OPENGL | SDL_WINDOW_HIDDEN;
    if (fullscreen)
        flags |= SDL_WINDOW_FULLSCREEN;
    // Created hidden; ShowWindow is the step that makes it visible and focused.
    g_window = SDL_CreateWindow("", 0, 0, width, height, flags);
    if (!g_window)
        return false;
    // The mode found earlier is applied after creation; if that fails, the half-made window is
    // destroyed so a retry can call OpenWindow again.
    if (fullscreen && SDL_SetWindowDisplayMode(g_window, &mode) != 0) {
        CloseWindow();
        return false;
    }
    return true;
}

bool IsWindowOpen()
{
    return g_window != nullptr;
}

void SetWindowTitle(const std::string& title)
{
    if (g_window)
        SDL_SetWindowTitle(g_window, Cp1252ToUtf8(title).c_str());
}

void ShowWindow()
{
    if (!g_window)
        return;
    SDL_ShowWindow(g_window);
    SDL_RaiseWindow(g_window);
    SDL_SetWindowInputFocus(g_window);
}

void CloseWindow()
{
    if (!g_window)
        return;
    SDL_DestroyWindow(g_window);
    g_window = nullptr;
}

void WindowSize(int& width, int& height)
{
    width = height = 0;
    if (g_window)
        SDL_GetWindowSize(g_window, &width, &height);
}

bool HasContext()
{
    return g_context != nullptr;
}

bool CreateContext()
{
    if (!g_window)
        return false;
    // A later window reuses the context that already exists instead of creating a new one.
    if (!g_context)
        g_context = SDL_GL_CreateContext(g_window);
    return g_context != nullptr;
}

bool MakeContextCurrent()
{
    if (!g_window || !g_context || SDL_GL_MakeCurrent(g_window, g_context) != 0)
        return false;
    // The swap interval belongs to the window, so a re-created window would otherwise lose the
    // vertical sync setting.
    ReapplySwapInterval();
    return true;
}

bool InitGlew()
{
    if (g_glewReady)
        return true;
    if (!g_context)
        return false;
    // Makes GLEW try every entry point, including those the extension string does not list.
    glewExperimental = GL_TRUE;
    const GLenum result = glewInit();
    // Stray errors from the probing must not reach the first caller of glGetError.
    while (glGetError() != GL_NO_ERROR) {
    }
    // GLEW also probes the window system's extensions; when only that part
    // fails, the GL entry points the player needs are still loaded.
    g_glewReady = result == GLEW_OK || (glActiveTextureARB && glMultiTexCoord2fARB);
    if (!g_glewReady)
        std::fprintf(stderr, "OpenGL extension loading failed: %s\n",
                     reinterpret_cast<const char*>(glewGetErrorString(result)));
    return g_glewReady;
}

const char* GlExtensions()
{
    // glGetString needs a current context, so without one the answer is "".
    const GLubyte* text = g_context ? glGetString(GL_EXTENSIONS) : nullptr;
    return text ? reinterpret_cast<const char*>(text) : "";
}

void SetCursorVisible(bool visible)
{
    // Before InitVideo, SDL's cursor cannot be changed, so the call is skipped.
    if (g_videoReady)
        SDL_ShowCursor(visible ? SDL_ENABLE : SDL_DISABLE);
}

void SwapWindow()
{
    if (g_window)
        SDL_GL_SwapWindow(g_window);
}

PumpResult PumpOneEvent(WindowEvents* sink)
{
    if (!g_videoReady)
        return PumpResult::None;
    SDL_Event event;
    if (!SDL_PollEvent(&event))
        return PumpResult::None;
    switch (event.type) {
    case SDL_QUIT:
        return PumpResult::Quit;
    case SDL_WINDOWEVENT:
        switch (event.window.event) {
        case SDL_WINDOWEVENT_CLOSE:
            return PumpResult::Quit;
        // data1 and data2 carry the new client width and height.
        case SDL_WINDOWEVENT_SIZE_CHANGED:
            if (sink)
                sink->OnResize(event.window.data1, event.window.data2);
            break;
        case SDL_WINDOWEVENT_MINIMIZED:
        case SDL_WINDOWEVENT_RESTORED:
        case SDL_WINDOWEVENT_MAXIMIZED:
        case SDL_WINDOWEVENT_SHOWN:
        case SDL_WINDOWEVENT_FOCUS_GAINED:
        case SDL_WINDOWEVENT_FOCUS_LOST: {
            // A window SDL no longer knows, such as one already destroyed, gets no OnActivate. Its
            // flags still say whether it is minimised after a restore or focus change.
            SDL_Window* window = SDL_GetWindowFromID(event.window.windowID);
            const bool minimised = event.window.event == SDL_WINDOWEVENT_MINIMIZED ||
                (window && (SDL_GetWindowFlags(window) & SDL_WINDOW_MINIMIZED));
            if (sink && window)
                sink->OnActivate(minimised);
            break;
        }
        default:
            break;
        }
        return PumpResult::Handled;
    case SDL_KEYDOWN:
    case SDL_KEYUP: {
        // Keys with no virtual-key code map to Key_None and are swallowed.
        const uint8_t key = ScancodeToVirtualKey(event.key.keysym.scancode);
        if (sink && key != Key_None)
            sink->OnKey(key, event.type == SDL_KEYDOWN);
        return PumpResult::Handled;
    }
    // Any other event counts as handled, so a caller looping until None drains the whole queue.
    default:
        return PumpResult::Handled;
    }
}

} // namespace platform
