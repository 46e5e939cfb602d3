#include "effects/screen/Postprocess_Saturate.h"

#include <string>

#include "effects/screen/FullFrame.h"
#include "resources/TextureBuffer.h"
#include "script/EffectFactory.h"
#include "script/Tokenizer.h"

VEXLOR_EFFECT_CREATOR(Postprocess_Saturate)

Postprocess_Saturate::Postprocess_Saturate(CDemo* demo) : CEffect(demo)
{
}

Postprocess_Saturate::~Postprocess_Saturate() = default;

bool Postprocess_Saturate::Init()
{
    // Start-up only asks for multitexture; the sum needs GL_ADD as well.
    if (!GLEW_VERSION_1_3 && !GLEW_ARB_texture_env_add)
        throw "Postprocess_Saturate \"" + name + "\": the GL_ADD texture environment is not available";
    textureBuffer = std::make_unique<CTextureBuffer>(processWidth, processHeight, textureTarget);
    whitenedBuffer = std::make_unique<CTextureBuffer>(processWidth, processHeight, textureTarget);
    return true;
}

void Postprocess_Saturate::Render(int32_t time)
{
    const int32_t t = EffectTime(time);
    glPushMatrix();
    const float s = index.Evaluate(t);

    // B: A at alpha s over the clear colour, under a white veil of alpha s^3.
    textureBuffer->CopyFramebuffer();
    glClear(GL_COLOR_BUFFER_BIT | GL_DEPTH_BUFFER_BIT);
    BeginOrtho(processWidth, processHeight);
    glEnable(GL_BLEND);
    glDisable(GL_DEPTH_TEST);
    glBlendFunc(GL_SRC_ALPHA, GL_ONE_MINUS_SRC_ALPHA);
    textureBuffer->Bind();
    glColor4f(1.0f, 1.0f, 1.0f, s);
    DrawFullQuad(processWidth, processHeight);
    textureBuffer->Unbind();
    glColor4f(1.0f, 1.0f, 1.0f, s * s * s);
    DrawPlainQuad(0.0f, 0.0f, static_cast<float>(processWidth), static_cast<float>(processHeight));
    glDisable(GL_BLEND);
    glEnable(GL_DEPTH_TEST);
    whitenedBuffer->CopyFramebuffer();
    EndOrtho();

    // A + B: unit 0 passes B through under white, unit 1 adds A.
    BeginOrtho(processWidth, processHeight);
    glClear(GL_COLOR_BUFFER_BIT | GL_DEPTH_BUFFER_BIT);
    ScissorOn(demo);
    glColor4f(1.0f, 1.0f, 1.0f, 1.0f);
    glActiveTextureARB(GL_TEXTURE0_ARB);
    whitenedBuffer->Bind();
    glActiveTextureARB(GL_TEXTURE1_ARB);
    textureBuffer->Bind();
    glTexEnvi(GL_TEXTURE_ENV, GL_TEXTURE_ENV_MODE, GL_ADD);
    glLoadIdentity();
    glColor4f(1.0f, 1.0f, 1.0f, 1.0f);
    const SCornerCoords corners = {{0.0f, 0.0f, 1.0f, 1.0f}, {0.0f, 1.0f, 1.0f, 0.0f}};
    DrawFullQuad2Units(processWidth, processHeight, corners, corners);
    // No Unbind: on the rectangle target both texture matrices keep their scale.
    glDisable(textureTarget);
    glActiveTextureARB(GL_TEXTURE0_ARB);
    glDisable(textureTarget);
    ScissorOff(demo);
    EndOrtho();
    glPopMatrix();
}

bool Postprocess_Saturate::Parse(CTokenizer& tokenizer)
{
    return ParseKeys(tokenizer, "Postprocess_Saturate",
                     {
                         {"index", &index}
                     });
}
