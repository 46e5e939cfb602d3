#include "effects/screen/System_ClearFramebuffer.h"

#include <string>

#include "script/Tokenizer.h"

System_ClearFramebuffer::System_ClearFramebuffer(CDemo* demo) : CEffect(demo)
{
}

System_ClearFramebuffer::System_ClearFramebuffer(CDemo* demo, bool clearColor_, bool clearStencil_, bool clearDepth_,
                                                 CColor colorValue_, int32_t stencilValue_, float depthValue_)
    : CEffect(demo), clearColor(clearColor_), clearStencil(clearStencil_), clearDepth(clearDepth_),
      colorValue(colorValue_), stencilValue(stencilValue_), depthValue(depthValue_)
{
}

bool System_ClearFramebuffer::Init()
{
    clearMask = 0;
    if (clearColor)
        clearMask = GL_COLOR_BUFFER_BIT;
    if (clearStencil)
        clearMask |= GL_STENCIL_BUFFER_BIT;
    if (clearDepth)
        clearMask |= GL_DEPTH_BUFFER_BIT;
    return true;
}

void System_ClearFramebuffer::Render(int32_t)
{
    // The clear alpha is always 0, whatever the colour's alpha says.
    glClearColor(colorValue.r, colorValue.g, colorValue.b, 0.0f);
    glClearStencil(stencilValue);
    glClearDepth(static_cast<double>(depthValue));
    glClear(clearMask);
}

bool System_ClearFramebuffer::Parse(CTokenizer& tokenizer)
{
    // Every key but colorValue must be given; an omitted one would leave the
    // clear undefined, so the block is refused with the key's name.
    bool gotColor = false, gotStencil = false, gotDepth = false, gotStencilValue = false, gotDepthValue = false;
    for (;;)
    {
        if (ParseBaseKey(tokenizer))
            continue;
        if (tokenizer.TryWord("clearColor"))
        {
            tokenizer.ReadBoolParam(&clearColor);
            gotColor = true;
        }
        else if (tokenizer.TryWord("clearStencil"))
        {
            tokenizer.ReadBoolParam(&clearStencil);
            gotStencil = true;
        }
        else if (tokenizer.TryWord("clearDepth"))
        {
            tokenizer.ReadBoolParam(&clearDepth);
            gotDepth = true;
        }
        else if (tokenizer.TryWord("colorValue"))
            tokenizer.ReadColorParam(&colorValue);
        else if (tokenizer.TryWord("stencilValue"))
        {
            tokenizer.ReadIntParam(&stencilValue);
            gotStencilValue = true;
        }
        else if (tokenizer.TryWord("depthValue"))
        {
            tokenizer.ReadFloatParam(&depthValue);
            gotDepthValue = true;
        }
        else
            break;
    }
    if (!tokenizer.TryToken("}"))
        return false;
    const char* missing = !gotColor ? "clearColor"
                          : !gotStencil ? "clearStencil"
                          : !gotDepth ? "clearDepth"
                          : !gotStencilValue ? "stencilValue"
                          : !gotDepthValue ? "depthValue"
                                           : nullptr;
    if (missing)
        throw std::string("System_ClearFramebuffer needs the key ") + missing;
    return true;
}
