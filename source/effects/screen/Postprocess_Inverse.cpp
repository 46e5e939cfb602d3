/*
 * Turns the frame drawn so far into its negative. Init makes a texture buffer of the process size.
 * Each Render copies the frame buffer into it and draws the copy back over the process area as one
 * full quad with GL_COPY_INVERTED, between ScissorOn and ScissorOff.
 */
#include "effects/screen/Postprocess_Inverse.h"

#include <string>

#include "effects/screen/FullFrame.h"
#include "resources/TextureBuffer.h"
#include "script/EffectFactory.h"
#include "script/Tokenizer.h"

VEXLOR_EFFECT_CREATOR(Postprocess_Inverse)

Postprocess_Inverse::Postprocess_Inverse(CDemo* demo) : CEffect(demo)
{
}

Postprocess_Inverse::~Postprocess_Inverse() = default;

bool Postprocess_Inverse::Init()
{
    textureBuffer = std::make_unique<CTextureBuffer>(processWidth, processHeight, textureTarget);
    return true;
}

void Postprocess_Inverse::Render(int32_t time)
{
    const int32_t t = EffectTime(time);
    glPushMatrix();
    glLoadIdentity();
    // The copy has to be taken before the quad is drawn, because the quad's texture is the source
    // that the logic operation inverts.
    textureBuffer->CopyFramebuffer();
    BeginOrtho(processWidth, processHeight);
    ScissorOn(demo);

    // With the logic operation on, GL skips blending: only the inversion shows.
    glEnable(GL_BLEND);
    glDisable(GL_DEPTH_TEST);
    glBlendFunc(GL_SRC_ALPHA, GL_ONE_MINUS_SRC_ALPHA);
    glEnable(GL_COLOR_LOGIC_OP);
    glLogicOp(GL_COPY_INVERTED);
    glColor4f(1.0f, 1.0f, 1.0f, alpha.Evaluate(t));

    textureBuffer->Bind();
    DrawFullQuad(processWidth, processHeight);
    textureBuffer->Unbind();

    glBlendFunc(GL_SRC_ALPHA, GL_ONE_MINUS_SRC_ALPHA);
    // The logic operation stays enabled in GL until it is turned off here. Left on, it would
    // invert every later draw of other effects.
    glDisable(GL_COLOR_LOGIC_OP);
    glDisable(GL_BLEND);
    glEnable(GL_DEPTH_TEST);
    ScissorOff(demo);
    EndOrtho();
    glPopMatrix();
}

bool Postprocess_Inverse::Parse(CTokenizer& tokenizer)
{
    return ParseKeys(tokenizer, "Postprocess_Inverse",
                     {
                         {"alpha", &alpha}
                     });
}
