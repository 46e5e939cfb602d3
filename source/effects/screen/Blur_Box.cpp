/*
 * Blurs the frame inside the demo's scissor box. Render copies the frame into textureBuffer, and
 * the blur passes build blurBuffer from it. The screen is then cleared, the plain copy is redrawn
 * over the whole area, and blurBuffer is drawn only within the scissor. Init must run before
 * Render, because it creates both processWidth by processHeight buffers.
 */
#include "effects/screen/Blur_Box.h"

#include "effects/screen/FullFrame.h"
#include "runtime/Demo.h"
#include "script/EffectFactory.h"
#include "script/Tokenizer.h"

VEXLOR_EFFECT_CREATOR(Blur_Box)

Blur_Box::Blur_Box(CDemo* demo) : CEffect(demo)
{
}

Blur_Box::~Blur_Box() = default;

bool Blur_Box::Init()
{
    textureBuffer = std::make_unique<CTextureBuffer>(processWidth, processHeight, textureTarget);
    blurBuffer = std::make_unique<CTextureBuffer>(processWidth, processHeight, textureTarget);
    return true;
}

void Blur_Box::Render(int32_t time)
{
    const int32_t t = EffectTime(time);
    const float d = displacement.Evaluate(t);
    // The radius curve is truncated for the passes, so 2.9 gives 2.
    const int32_t r = TruncToInt32(radius.Evaluate(t));

    textureBuffer->CopyFramebuffer();

    // The model-view matrix is reset, not saved: it stays the identity afterwards.
    glLoadIdentity();
    glEnable(GL_BLEND);
    glDisable(GL_DEPTH_TEST);
    BeginOrtho(processWidth, processHeight);

    // The passes blend under whatever blend function is in force.
    SetupBlurUnits(*textureBuffer, *blurBuffer);
    RunBlurPasses(processWidth, processHeight, r, d, horizontal, vertical, EBlurWindows::Stretch, *blurBuffer);
    DisableBlurUnits(textureTarget);

    // After this clear, only the two layers drawn next are on screen; the original frame survives
    // in textureBuffer.
    glClear(GL_COLOR_BUFFER_BIT | GL_DEPTH_BUFFER_BIT);
    glEnable(GL_BLEND);
    glDisable(GL_DEPTH_TEST);
    glBlendFunc(GL_SRC_ALPHA, GL_ONE_MINUS_SRC_ALPHA);

    textureBuffer->Bind();
    glColor4f(1.0f, 1.0f, 1.0f, 1.0f);
    DrawFullQuad(processWidth, processHeight);
    textureBuffer->Unbind();

    // Only the blurred layer is limited to the box; the plain copy fills the rest.
    ScissorOn(demo);
    blurBuffer->Bind();
    glColor4f(1.0f, 1.0f, 1.0f, 1.0f);
    DrawFullQuad(processWidth, processHeight);
    blurBuffer->Unbind();
    ScissorOff(demo);

    // Blending is left off and depth testing on, whatever state held before Render.
    glDisable(GL_BLEND);
    glEnable(GL_DEPTH_TEST);
    EndOrtho();
}

bool Blur_Box::Parse(CTokenizer& tokenizer)
{
    return ParseKeys(tokenizer, "Blur_Box",
                     {
                         {"radius", &radius},
                         {"displacement", &displacement},
                         {"horizontal", &horizontal},
                         {"vertical", &vertical}
                     });
}
