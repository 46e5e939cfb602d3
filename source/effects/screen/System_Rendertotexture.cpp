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
    buffer = TextureBufferAt(demo, texture, "System_Rendertotexture \"" + name + "\"");
    return true;
}

void System_Rendertotexture::Render(int32_t)
{
    buffer->CopyFramebuffer();
}

bool System_Rendertotexture::Parse(CTokenizer& tokenizer)
{
    bool gotTexture = false;
    for (;;)
    {
        if (ParseBaseKey(tokenizer))
            continue;
        if (tokenizer.TryWord("texture"))
            tokenizer.ReadIntParam(&texture), gotTexture = true;
        else
            break;
    }
    if (!tokenizer.TryToken("}"))
        return false;
    if (!gotTexture)
        throw std::string("System_Rendertotexture needs the key texture");
    return true;
}
