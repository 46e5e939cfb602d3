/*
 * Drives the platform layer to make the play window and its GL context, and forwards the window's
 * events. Create runs a fixed order: video init, an optional fallback from an unsupported
 * fullscreen mode, window, context, current context, show, projection, GLEW and GL state. Any
 * failure after the window opens calls Kill and reports through a message box. The platform
 * delivers OnKey, OnActivate and OnResize from the pump in ProcessMessage, and these update the
 * key flags, the active flag and the projection.
 */
#include "runtime/GLWindow.h"

#include "platform/Gl.h"
#include "platform/MessageBox.h"

namespace
{

// Shows the text and returns false, so callers can return its result directly.
bool Fail(const char* text)
{
    platform::ShowMessage("ERROR", text, platform::BoxIcon::Exclamation);
    return false;
}

} // namespace

CGLWindow::CGLWindow()
{
    keys.ClearAll();
}

bool CGLWindow::Create(int width, int height, bool fullscreen, int bits, std::string title)
{
    if (!platform::InitVideo())
        return Fail("Failed To Register The Window Class.");

    if (fullscreen && !platform::DisplayModeExists(width, height)) {
        const bool windowed = platform::AskQuestion(
            "Pelko GL",
            "The Requested Fullscreen Mode Is Not Supported By\nYour Video Card. Use Windowed Mode Instead?",
            platform::BoxIcon::Exclamation);
        if (!windowed) {
            platform::ShowMessage("ERROR", "Program Will Now Close.", platform::BoxIcon::Stop);
            return false;
        }
        // Once the user accepts the fallback, the rest of Create and fullscreenMode use windowed
        // mode.
        fullscreen = false;
    }

    if (!platform::OpenWindow(width, height, fullscreen, bits)) {
        Kill();
        return Fail("Window Creation Error.");
    }
    fullscreenMode = fullscreen;
    if (fullscreen)
        platform::SetCursorVisible(false);

    SetTitle(title);

    // A context that already exists is reused, so a window made again keeps the same context.
    if (!platform::HasContext() && !platform::CreateContext()) {
        Kill();
        return Fail("Can't Create A GL Rendering Context.");
    }
    if (!platform::MakeContextCurrent()) {
        Kill();
        return Fail("Can't Activate The GL Rendering Context.");
    }

    platform::ShowWindow();
    active = true;

    // The projection is set from the requested size; any later size changes reach it through
    // OnResize.
    Resize(width, height);
    if (!platform::InitGlew() || !InitGL()) {
        Kill();
        return Fail("Initialization Failed.");
    }
    return true;
}

bool CGLWindow::Kill()
{
    // Nothing here can fail on this platform, and the window is released
    // once only, so a second Kill is quiet.
    platform::CloseWindow();
    platform::SetCursorVisible(true);
    fullscreenMode = false;
    return true;
}

bool CGLWindow::Resize(int width, int height)
{
    // A zero height would divide by zero in the aspect ratio. Example: 640 by 0 becomes 640 by 1,
    // giving aspect 640.
    if (height == 0)
        height = 1;
    glViewport(0, 0, width, height);
    glMatrixMode(GL_PROJECTION);
    glLoadIdentity();
    gluPerspective(30.0, static_cast<double>(width) / static_cast<double>(height), 1.0, 1000.0);
    glMatrixMode(GL_MODELVIEW);
    glLoadIdentity();
    return true;
}

bool CGLWindow::InitGL()
{
    glEnable(GL_POLYGON_OFFSET_FILL);
    glPolygonOffset(1.0f, 1.0f);
    glShadeModel(GL_SMOOTH);
    glClearColor(0.0f, 0.0f, 0.0f, 0.5f);
    glClearDepth(1.0);
    glEnable(GL_DEPTH_TEST);
    glDepthFunc(GL_LEQUAL);
    glHint(GL_PERSPECTIVE_CORRECTION_HINT, GL_NICEST);
    return true;
}

void CGLWindow::SwapBuffers()
{
    platform::SwapWindow();
}

void CGLWindow::SetTitle(const std::string& title)
{
    platform::SetWindowTitle(title);
}

platform::PumpResult CGLWindow::ProcessMessage()
{
    return platform::PumpOneEvent(this);
}

void CGLWindow::OnKey(uint8_t key, bool down)
{
    if (down)
        keys.Press(key);
    else
        keys.Release(key);
}

void CGLWindow::OnActivate(bool minimised)
{
    active = !minimised;
}

void CGLWindow::OnResize(int width, int height)
{
    // Resize events that come before the window exists, or after Kill, do not touch GL.
    if (IsOpen())
        Resize(width, height);
}
