/*
 * Draws a zoom blur within the scissor box. Render copies the frame, then draws the copy `times`
 * times, pass i sampling a window narrowed by i * (1 - relSize) around the shifted centre. The
 * alpha of each pass falls linearly, spreading alphaInc over all passes, and is scaled by
 * globalAlpha. Init checks times against kMaxTimes and creates the buffer, so it must precede
 * Render.
 */
#include "effects/screen/Blur_Radial.h"

#include "effects/screen/FullFrame.h"
#include "runtime/Demo.h"
#include "script/EffectFactory.h"
#include "script/Tokenizer.h"

VEXLOR_EFFECT_CREATOR(Blur_Radial)

Blur_Radial::Blur_Radial(CDemo* demo) : CEffect(demo)
{
}

Blur_Radial::~Blur_Radial() = default;

bool Blur_Radial::Init()
{
    CheckLimit(Label("Blur_Radial"), "times", times, kMaxTimes);
    textureBuffer = std::make_unique<CTextureBuffer>(processWidth, processHeight, textureTarget);
    return true;
}

void Blur_Radial::Render(int32_t time)
{
    const int32_t t = EffectTime(time);
    glPushMatrix();

    const float rx = relSizeX.Evaluate(t);
    const float ry = relSizeY.Evaluate(t);
    // No copy is drawn when times is 0, so the step is only needed otherwise.
    const float step = times > 0 ? alphaInc.Evaluate(t) / static_cast<float>(times) : 0.0f;
    const float ga = globalAlpha.Evaluate(t);
    const float cx = centerX.Evaluate(t);
    const float cy = centerY.Evaluate(t);

    glDisable(GL_DEPTH_TEST);
    glEnable(GL_BLEND);
    glBlendFunc(GL_SRC_ALPHA, GL_ONE_MINUS_SRC_ALPHA);
    textureBuffer->CopyFramebuffer();
    BeginOrtho(processWidth, processHeight);
    ScissorOn(demo);
    textureBuffer->Bind();

    float a = 1.0f;
    for (uint32_t i = 0; i < times; ++i)
    {
        const float fi = static_cast<float>(i);
        // With rx 0.9, pass 0 samples the full width and pass 3 samples 0.7 of it, with margins of
        // 0.15 on each side.
        const float sx = 1.0f - fi * (1.0f - rx);
        const float sy = 1.0f - fi * (1.0f - ry);
        const float mx = (1.0f - sx) * 0.5f;
        const float my = (1.0f - sy) * 0.5f;
        // An edge pushed past the texture is held there: the copy squeezes.
        float s0 = cx + mx;
        // The negated test also pins NaN to the edge, since every comparison with NaN is false.
        if (!(s0 > 0.0f))
            s0 = 0.0f;
        float s1 = cx + 1.0f - mx;
        if (!(s1 < 1.0f))
            s1 = 1.0f;
        float t0 = cy + my;
        if (!(t0 > 0.0f))
            t0 = 0.0f;
        float t1 = cy + 1.0f - my;
        if (!(t1 < 1.0f))
            t1 = 1.0f;
        glColor4f(1.0f, 1.0f, 1.0f, a * ga);
        DrawFullQuad(processWidth, processHeight, s0, t0, s1, t1);
        // With alphaInc 0.5 and times 4, the step is 0.125, so the alphas run 1, 0.875, 0.75,
        // 0.625 before the globalAlpha factor.
        a -= step;
    }

    textureBuffer->Unbind();
    ScissorOff(demo);
    EndOrtho();
    glEnable(GL_DEPTH_TEST);
    glDisable(GL_BLEND);
    glPopMatrix();
}

bool Blur_Radial::Parse(CTokenizer& tokenizer)
{
    return ParseKeys(tokenizer, "Blur_Radial",
                     {
                         {"times", &times},
                         {"relSizeX", &relSizeX},
                         {"relSizeY", &relSizeY},
                         {"alphaInc", &alphaInc},
                         {"globalAlpha", &globalAlpha},
                         {"centerX", &centerX},
                         {"centerY", &centerY}
                     });
}
