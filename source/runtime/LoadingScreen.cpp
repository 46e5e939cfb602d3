/*
 * Draws the loading screen: a cleared background, the splash image stretched over the process
 * area, and a progress bar over a background bar, both bars with vertical gradients. The
 * constructor copies the colours and converts the bar's fractional edges to pixels of the process
 * size once. DrawPaced allows at most one redraw per 16 ms unless the draw is the last one, and
 * Draw records the time that the next DrawPaced measures from.
 */
#include "runtime/LoadingScreen.h"

#include <algorithm>

#include "effects/screen/FullFrame.h"
#include "platform/Clock.h"
#include "resources/BitmapTexture.h"
#include "resources/TextureEntry.h"
#include "runtime/Demo.h"
#include "runtime/Effect.h"

CLoadingScreen::CLoadingScreen(CDemo* demo_, CTextureEntry* splash_)
    : splash(splash_), demo(demo_), width(int32_t(demo_->processWidth)), height(int32_t(demo_->processHeight)),
      textureTarget(demo_->textureTarget), barColorTop(demo_->settings.loadingBarColorTop),
      barColorBottom(demo_->settings.loadingBarColorBottom), backColorTop(demo_->settings.loadingBarBckColorTop),
      backColorBottom(demo_->settings.loadingBarBckColorBottom), screenColor(demo_->settings.loadingScreenColor),
      // A fraction whose pixel value is past 32 bits (or NaN) gives INT32_MIN
      // like the x86 conversion, instead of undefined behaviour.
      barLeft(TruncToInt32(float(width) * demo_->settings.loadingBarLeft)),
      barRight(TruncToInt32(float(width) * demo_->settings.loadingBarRight)),
      barTop(TruncToInt32(float(height) * demo_->settings.loadingBarTop)),
      barBottom(TruncToInt32(float(height) * demo_->settings.loadingBarBottom))
{
}

bool CLoadingScreen::DrawPaced(float progress, bool last)
{
    constexpr int64_t kFrameMs = 16;
    platform::Clock& clock = platform::CurrentClock();
    const int64_t now = clock.Counter();
    // Ticks compare as milliseconds without overflow for any frequency.
    const bool due = !drawn || (now - lastDrawn) / std::max<int64_t>(clock.Frequency() / 1000, 1) >= kFrameMs;
    // The last call always draws, so the bar is seen at its final value.
    if (!last && !due)
        return false;
    Draw(progress);
    return true;
}

void CLoadingScreen::Draw(float progress)
{
    lastDrawn = platform::CurrentClock().Counter();
    drawn = true;

    // Also catches NaN, which would otherwise pass both comparisons.
    if (!(progress >= 0.0f))
        progress = 0.0f;
    if (progress > 1.0f)
        progress = 1.0f;

    glClearColor(screenColor.r, screenColor.g, screenColor.b, 1);
    glClear(GL_COLOR_BUFFER_BIT | GL_DEPTH_BUFFER_BIT | GL_STENCIL_BUFFER_BIT);
    glLoadIdentity();
    BeginOrtho(width, height);

    // A splash that did not decode leaves the cleared screen behind the bars.
    const bool showSplash = splash && (!splash->bitmap || splash->bitmap->decoded);
    if (showSplash)
    {
        glColor4f(1, 1, 1, 1);
        splash->Bind(0);
        glBegin(GL_QUADS);
        glTexCoord2f(0, 0);
        glVertex2f(0, 0);
        glTexCoord2f(0, 1);
        glVertex2f(0, float(height));
        glTexCoord2f(1, 1);
        glVertex2f(float(width), float(height));
        glTexCoord2f(1, 0);
        glVertex2f(float(width), 0);
        glEnd();
        splash->Unbind();
    }

    // Vertices at barTop take the bottom colour and vertices at barBottom the top colour, the same
    // way as the progress bar drawn after it.
    glBegin(GL_QUADS);
    glColor4f(backColorBottom.r, backColorBottom.g, backColorBottom.b, 1);
    glVertex2f(float(barLeft), float(barTop));
    glColor4f(backColorTop.r, backColorTop.g, backColorTop.b, 1);
    glVertex2f(float(barLeft), float(barBottom));
    glVertex2f(float(barRight), float(barBottom));
    glColor4f(backColorBottom.r, backColorBottom.g, backColorBottom.b, 1);
    glVertex2f(float(barRight), float(barTop));
    glEnd();

    // The difference of two extreme edges needs more than 32 bits.
    const float x = float(barLeft) + float(int64_t(barRight) - int64_t(barLeft)) * progress;
    glBegin(GL_QUADS);
    glColor4f(barColorBottom.r, barColorBottom.g, barColorBottom.b, 1);
    glVertex2f(float(barLeft), float(barTop));
    glColor4f(barColorTop.r, barColorTop.g, barColorTop.b, 1);
    glVertex2f(float(barLeft), float(barBottom));
    glVertex2f(x, float(barBottom));
    glColor4f(barColorBottom.r, barColorBottom.g, barColorBottom.b, 1);
    glVertex2f(x, float(barTop));
    glEnd();

    // Restores both matrices that BeginOrtho pushed, so the caller's projection comes back.
    EndOrtho();
}
