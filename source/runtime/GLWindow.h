#pragma once

#include <cstdint>
#include <string>

#include "platform/Keys.h"
#include "platform/Window.h"

// The window the production plays in, in a window or full screen, with the
// GL context that lives for the whole run, and the key state for the play loop.
class CGLWindow : public platform::WindowEvents
{
public:
    CGLWindow();
    ~CGLWindow() override {}

    bool Create(int width, int height, bool fullscreen, int bits, std::string title);
    // Destroys the window (the context stays); safe to call again.
    bool Kill();
    bool Resize(int width, int height);
    bool InitGL();
    // Presents the frame; does nothing while no window exists.
    void SwapBuffers();
    void SetTitle(const std::string& title);

    // The message pump of one loop pass: takes at most one pending event.
    // Quit means the window was closed.
    platform::PumpResult ProcessMessage();

    // Key flags by virtual-key code (platform::Key_F1 ...). A press stays
    // readable until one TestKey has seen it; a held key reads set while down.
    bool TestKey(uint8_t key) { return keys.Test(key); }
    // The loop has acted on the key: set again only by the next key-down.
    void ClearKey(uint8_t key) { keys.Clear(key); }

    // Whether a window exists now (false after Kill or a failed Create).
    bool IsOpen() const { return platform::IsWindowOpen(); }
    // Whether the window in use runs full screen.
    bool IsFullscreen() const { return fullscreenMode; }

    // WindowEvents
    void OnKey(uint8_t key, bool down) override;
    void OnActivate(bool minimised) override;
    void OnResize(int width, int height) override;

    // Not minimised; teardown kills the window only while it is set.
    bool active = false;
    platform::KeyFlags keys;

private:
    bool fullscreenMode = false;
};
