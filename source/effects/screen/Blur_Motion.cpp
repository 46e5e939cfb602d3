/*
 * Keeps a trail picture in trailBuffer. At the start of each interval, Render draws the current
 * frame, lays the old trail over it at newAlpha and copies the mix back into trailBuffer. On every
 * frame it then clears the screen and shows trailBuffer inside the scissor box. Between intervals
 * the same trail is shown, so motion updates only at the interval rate.
 */
#include "effects/screen/Blur_Motion.h"

#include "effects/screen/FullFrame.h"
#include "runtime/Demo.h"
#include "script/EffectFactory.h"
#include "script/Tokenizer.h"

VEXLOR_EFFECT_CREATOR(Blur_Motion)

Blur_Motion::Blur_Motion(CDemo* demo) : CEffect(demo)
{
}

Blur_Motion::~Blur_Motion() = default;

bool Blur_Motion::Init()
{
    textureBuffer = std::make_unique<CTextureBuffer>(processWidth, processHeight, textureTarget);
    trailBuffer = std::make_unique<CTextureBuffer>(processWidth, processHeight, textureTarget);
    // Set here as well as at construction, so after any Init the next rendered frame starts an
    // interval.
    step.previousPhase = 999999;
    return true;
}

void Blur_Motion::Render(int32_t time)
{
    const int32_t t = EffectTime(time);
    const bool newInterval = step.Step(t, interval.Evaluate(t));

    glPushMatrix();
    textureBuffer->CopyFramebuffer();

    glEnable(GL_BLEND);
    glDisable(GL_DEPTH_TEST);
    glBlendFunc(GL_SRC_ALPHA, GL_ONE_MINUS_SRC_ALPHA);
    glLoadIdentity();
    // The frame was saved in textureBuffer just before, so this clear loses nothing.
    glClear(GL_COLOR_BUFFER_BIT | GL_DEPTH_BUFFER_BIT);
    BeginOrtho(processWidth, processHeight);

    if (newInterval)
    {
        // The mix always covers the whole area; only the final draw is scissored.
        textureBuffer->Bind();
        glColor4f(1.0f, 1.0f, 1.0f, 1.0f);
        DrawFullQuad(processWidth, processHeight);
        trailBuffer->Bind();
        // With newAlpha 0.25, source-alpha blending leaves 0.75 of the frame and 0.25 of the old
        // trail.
        glColor4f(1.0f, 1.0f, 1.0f, newAlpha);
        DrawFullQuad(processWidth, processHeight);
        // The mix is captured before the clear below wipes the screen.
        trailBuffer->CopyFramebuffer();
    }

    EndOrtho();
    glClear(GL_COLOR_BUFFER_BIT | GL_DEPTH_BUFFER_BIT);
    BeginOrtho(processWidth, processHeight);

    ScissorOn(demo);
    trailBuffer->Bind();
    glColor4f(1.0f, 1.0f, 1.0f, 1.0f);
    DrawFullQuad(processWidth, processHeight);
    ScissorOff(demo);

    EndOrtho();
    trailBuffer->Unbind();
    glDisable(GL_BLEND);
    glEnable(GL_DEPTH_TEST);
    glPopMatrix();
}

bool Blur_Motion::Parse(CTokenizer& tokenizer)
{
    return ParseKeys(tokenizer, "Blur_Motion",
                     {
                         {"interval", &interval},
                         {"newAlpha", &newAlpha}
                     });
}
