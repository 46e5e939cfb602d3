#pragma once

#include <cstdint>

#include "math/Color.h"
#include "platform/Gl.h"

class CDemo;
class CTextureEntry;

// The splash image over the window with the progress bar on top. Draws and
// returns; the caller swaps the buffers.
class CLoadingScreen
{
public:
    CLoadingScreen(CDemo* demo, CTextureEntry* splash);
    ~CLoadingScreen() = default;

    void Draw(float progress);
    // Draws as Draw when a display frame (16 ms) has passed since the last
    // draw, or always when `last` is set; true when it drew, and the caller
    // then swaps. Preload steps come faster than any display shows them.
    bool DrawPaced(float progress, bool last);

    CTextureEntry* splash;
    CDemo* demo;
    int32_t width;
    int32_t height;
    GLenum textureTarget;
    CColor barColorTop;
    CColor barColorBottom;
    CColor backColorTop;
    CColor backColorBottom;
    CColor screenColor;
    int32_t barLeft;
    int32_t barRight;
    int32_t barTop;
    int32_t barBottom;
    // Clock ticks at the last draw.
    int64_t lastDrawn = 0;
    bool drawn = false;
};
