/*
 * Captures the frame so far into a numbered texture buffer. Init looks up the driver's buffer for
 * texture once and keeps the pointer; each Render copies the frame buffer into it. Changing
 * texture after Init has no effect.
 */
#include "effects/screen/System_Rendertotexture.h"

#include <string>

#include "effects/screen/FullFrame.h"
#include "resources/TextureBuffer.h"
#include "script/EffectFactory.h"
#include "script/Tokenizer.h"

VEXLOR_EFFECT_CREATOR(System_Rendertotexture)

System_Rendertotexture::System_Rendertotexture(CDemo* demo) : CEffect(demo)
{
}

bool System_Rendertotexture::Init()
{
    buffer = TextureBufferAt(demo, Label("System_Rendertotexture"), "texture", texture);
    return true;
}

void System_Rendertotexture::Render(int32_t)
{
    buffer->CopyFramebuffer();
}

bool System_Rendertotexture::Parse(CTokenizer& tokenizer)
{
    return ParseKeys(tokenizer, "System_Rendertotexture",
                     {
                         {"texture", &texture}
                     });
}
