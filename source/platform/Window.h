#pragma once

#include <cstdint>
#include <string>

// The one program window and its GL context. The context is made with the
// first window and kept for the whole run: each later window makes the same
// context current, so textures and display lists survive a re-create.
namespace platform
{

// What the window reports while events are pumped.
class WindowEvents
{
public:
    virtual ~WindowEvents() = default;
    // A key went down (auto-repeat included) or up; key is a virtual-key code.
    virtual void OnKey(uint8_t key, bool down) = 0;
    // The window was activated, deactivated, minimised or restored.
    virtual void OnActivate(bool minimised) = 0;
    // The client area changed size.
    virtual void OnResize(int width, int height) = 0;
};

enum class PumpResult
{
    None,    // no event was pending
    Quit,    // the window was closed or the program asked to quit
    Handled, // one event was taken and handled
};

// Starts the video system once; false when there is no display.
bool InitVideo();
// The text of the last failure of the video system.
std::string VideoError();

// Whether the display offers a mode of exactly width x height.
bool DisplayModeExists(int width, int height);

// Creates the (hidden) window with an exact client area; full screen switches
// the display to the exact mode, which must exist. The colour bits of the
// first call choose the visual for the whole run.
bool OpenWindow(int width, int height, bool fullscreen, int bits);
bool IsWindowOpen();
// The caption, from Windows-1252 bytes.
void SetWindowTitle(const std::string& title);
// Shows, raises and focuses the window.
void ShowWindow();
// Destroys the window; the display mode goes back to the desktop's. The GL
// context stays alive. Does nothing without a window.
void CloseWindow();
// The window's client size (0 x 0 without a window).
void WindowSize(int& width, int& height);

bool HasContext();
// Creates the context on the current window.
bool CreateContext();
// Makes the context current on the current window.
bool MakeContextCurrent();
// Loads the GL extension entry points (once per context).
bool InitGlew();
// The GL extension string, "" when there is none.
const char* GlExtensions();

void SetCursorVisible(bool visible);
// Presents the back buffer; does nothing without a window.
void SwapWindow();

// Takes at most one pending event and hands it to the sink.
PumpResult PumpOneEvent(WindowEvents* sink);

} // namespace platform
