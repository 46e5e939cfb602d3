/*
 * Mixes two of the driver's texture buffers over the whole process area in a single textured pass.
 * Parse fills the curve and the two buffer indices, and Init then turns the indices into buffer
 * pointers, so Parse has to run before Init. Render binds texture01 on unit 0 and texture02 on
 * unit 1, and lets unit 1's combiner interpolate the two with alpha evaluated at the effect's own
 * time.
 */
#include "effects/screen/Transition_Crossfade.h"

#include <string>

#include "effects/screen/FullFrame.h"
#include "resources/TextureBuffer.h"
#include "script/EffectFactory.h"
#include "script/Tokenizer.h"

VEXLOR_EFFECT_CREATOR(Transition_Crossfade)

Transition_Crossfade::Transition_Crossfade(CDemo* demo) : CEffect(demo)
{
}

bool Transition_Crossfade::Init()
{
    const std::string effect = "Transition_Crossfade \"" + name + "\"";
    // The effect's quoted name is passed along with the key, so a bad index can be traced to the
    // script entry that gave it.
    buffer01 = TextureBufferAt(demo, effect, "texture01", texture01);
    buffer02 = TextureBufferAt(demo, effect, "texture02", texture02);
    return true;
}

void Transition_Crossfade::Render(int32_t time)
{
    const int32_t t = EffectTime(time);
    glPushMatrix();
    const float a = alpha.Evaluate(t);
    // Colour and depth are cleared before the quad is drawn, so depth left by earlier drawing
    // cannot hide any part of the mix.
    glClear(GL_COLOR_BUFFER_BIT | GL_DEPTH_BUFFER_BIT);
    glColor4f(1, 1, 1, 1);

    glActiveTextureARB(GL_TEXTURE0_ARB);
    buffer01->Bind();
    // Modulating by the white colour set above makes unit 0's output texture01 unchanged, and that
    // output is the previous value unit 1 reads.
    glTexEnvi(GL_TEXTURE_ENV, GL_TEXTURE_ENV_MODE, GL_MODULATE);

    // Source 2 stays GL's initial constant colour, so the weight is a.
    glActiveTextureARB(GL_TEXTURE1_ARB);
    buffer02->Bind();
    // For example, a = 0.25 gives each pixel 0.25 of texture01 plus 0.75 of texture02, so a = 1
    // shows texture01 alone and a = 0 shows texture02 alone.
    const GLfloat weight[4] = {a, a, a, a};
    glTexEnvfv(GL_TEXTURE_ENV, GL_TEXTURE_ENV_COLOR, weight);
    glTexEnvi(GL_TEXTURE_ENV, GL_TEXTURE_ENV_MODE, GL_COMBINE_ARB);
    glTexEnvi(GL_TEXTURE_ENV, GL_COMBINE_RGB_ARB, GL_INTERPOLATE_ARB);
    glTexEnvi(GL_TEXTURE_ENV, GL_SOURCE0_RGB_ARB, GL_PREVIOUS_ARB);
    glTexEnvi(GL_TEXTURE_ENV, GL_OPERAND0_RGB_ARB, GL_SRC_COLOR);
    glTexEnvi(GL_TEXTURE_ENV, GL_SOURCE1_RGB_ARB, GL_TEXTURE);
    glTexEnvi(GL_TEXTURE_ENV, GL_OPERAND1_RGB_ARB, GL_SRC_COLOR);

    BeginOrtho(processWidth, processHeight);
    glLoadIdentity();
    glColor4f(1, 1, 1, 1);
    const SCornerCoords whole{{0, 0, 1, 1}, {0, 1, 1, 0}};
    DrawFullQuad2Units(processWidth, processHeight, whole, whole);

    DisableBlurUnits(textureTarget);
    EndOrtho();
    // Restores the matrix pushed at the start of Render.
    glPopMatrix();
}

bool Transition_Crossfade::Parse(CTokenizer& tokenizer)
{
    return ParseKeys(tokenizer, "Transition_Crossfade",
                     {
                         {"alpha", &alpha},
                         {"texture01", &texture01},
                         {"texture02", &texture02}
                     });
}
