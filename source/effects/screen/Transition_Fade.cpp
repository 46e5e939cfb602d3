/*
 * Lays a flat colour over the process area, with its opacity taken from the alpha curve at the
 * effect's time. It draws one untextured quad inside the demo's scissor and needs no buffers, so
 * Init has nothing to prepare.
 */
#include "effects/screen/Transition_Fade.h"

#include "effects/screen/FullFrame.h"
#include "script/EffectFactory.h"
#include "script/Tokenizer.h"

VEXLOR_EFFECT_CREATOR(Transition_Fade)

Transition_Fade::Transition_Fade(CDemo* demo) : CEffect(demo)
{
}

bool Transition_Fade::Init()
{
    return true;
}

void Transition_Fade::Render(int32_t time)
{
    const int32_t t = EffectTime(time);
    glPushMatrix();
    const float a = alpha.Evaluate(t);
    BeginOrtho(processWidth, processHeight);
    glDisable(GL_TEXTURE_2D);
    BeginBlendedPieces();
    glLoadIdentity();
    ScissorOn(demo);
    // The curve's value replaces the colour's alpha, so a = 0.5 covers the frame half-way with
    // fadeColor.
    glColor4f(fadeColor.r, fadeColor.g, fadeColor.b, a);
    DrawPlainQuad(0.0f, 0.0f, static_cast<float>(processWidth), static_cast<float>(processHeight));
    ScissorOff(demo);
    EndBlending();
    // Set after EndBlending, so it is the blend function left in force after Render returns.
    glBlendFunc(GL_ONE, GL_ONE);
    EndOrtho();
    glPopMatrix();
}

bool Transition_Fade::Parse(CTokenizer& tokenizer)
{
    return ParseKeys(tokenizer, "Transition_Fade",
                     {
                         {"fadeColor", &fadeColor},
                         {"alpha", &alpha}
                     });
}
