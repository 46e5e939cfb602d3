/*
 * Registers Bitmap_Standard with the effect factory, resolves its texture name to an entry in Init
 * and, in Render, draws that texture once on a quad. The quad is moved by x, y and z, turned about
 * three axes, faded by alpha and clipped to the scissor region. Init must run before Render,
 * because Render uses textureEntry directly. Render restores the matrix, blending, scissor and
 * texture binding in the reverse order it set them.
 */
#include "effects/scene/Bitmap_Standard.h"

#include <string>

#include "effects/screen/FullFrame.h"
#include "resources/TextureEntry.h"
#include "runtime/Demo.h"
#include "script/EffectFactory.h"
#include "script/Tokenizer.h"

VEXLOR_EFFECT_CREATOR(Bitmap_Standard)

Bitmap_Standard::Bitmap_Standard(CDemo* demo) : CEffect(demo)
{
}

bool Bitmap_Standard::Init()
{
    textureEntry = FindNamed(demo->textures, texture, "Bitmap_Standard", "texture");
    return true;
}

void Bitmap_Standard::Render(int32_t time)
{
    const int32_t t = EffectTime(time);
    glPushMatrix();
    // Loading the identity after the push places the quad independently of the caller's modelview
    // matrix. The pop at the end gives the caller its matrix back.
    glLoadIdentity();
    glTranslatef(x.Evaluate(t), y.Evaluate(t), z.Evaluate(t));
    TurnXyz(angleX.Evaluate(t), angleY.Evaluate(t), angleZ.Evaluate(t));

    BeginBlending();
    const float w = width.Evaluate(t);
    const float h = height.Evaluate(t);
    ScissorOn(demo);
    textureEntry->Bind(t);
    glColor4f(1, 1, 1, alpha.Evaluate(t));
    // width and height are half extents: w = 2 spans -2 to 2, four units in all, and the whole
    // texture is mapped across the quad.
    DrawQuad(-w, -h, w, h, 0, 0, 1, 1);

    // Teardown runs in the reverse order of setup: texture, then scissor, then blending.
    textureEntry->Unbind();
    ScissorOff(demo);
    EndBlending();
    glPopMatrix();
}

bool Bitmap_Standard::Parse(CTokenizer& tokenizer)
{
    return ParseKeys(tokenizer, "Bitmap_Standard",
                     {
                         {"texture", &texture},
                         {"x", &x},
                         {"y", &y},
                         {"z", &z},
                         {"width", &width},
                         {"height", &height},
                         {"angleX", &angleX},
                         {"angleY", &angleY},
                         {"angleZ", &angleZ},
                         {"alpha", &alpha}
                     });
}
