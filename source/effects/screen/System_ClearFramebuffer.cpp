/*
 * Clears the chosen GL buffers to fixed values. Both constructors only store settings. Init folds
 * the three flags into clearMask, and Render sets all three clear values before a single glClear.
 * A flag changed after Init therefore has no effect until Init runs again.
 */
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
    // The mask starts at zero, so when no flag is set glClear in Render clears nothing.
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
    // The stencil and depth clear values are set every frame even when their buffer is not in the
    // mask.
    glClearStencil(stencilValue);
    glClearDepth(static_cast<double>(depthValue));
    glClear(clearMask);
}

bool System_ClearFramebuffer::Parse(CTokenizer& tokenizer)
{
    // An omitted key keeps the constructor's value: no clear, white, 0, 1.
    return ParseKeys(tokenizer, "System_ClearFramebuffer",
                     {
                         {"clearColor", &clearColor},
                         {"clearStencil", &clearStencil},
                         {"clearDepth", &clearDepth},
                         {"colorValue", &colorValue},
                         {"stencilValue", &stencilValue},
                         {"depthValue", &depthValue}
                     });
}
