#pragma once

#include <cstdint>

#include "math/Color.h"
#include "runtime/Effect.h"

// Clears any of the colour, stencil and depth buffers. The clear values stay
// in GL, so later clears of other effects use them too.
class System_ClearFramebuffer : public CEffect
{
public:
    explicit System_ClearFramebuffer(CDemo* demo);
    System_ClearFramebuffer(CDemo* demo, bool clearColor, bool clearStencil, bool clearDepth, CColor colorValue,
                            int32_t stencilValue, float depthValue);

    bool Init() override;
    void Render(int32_t time) override;
    bool Parse(CTokenizer& tokenizer) override;

    GLbitfield clearMask = 0;
    bool clearColor = false;
    bool clearStencil = false;
    bool clearDepth = false;
    CColor colorValue;
    int32_t stencilValue = 0;
    float depthValue = 1.0f;
};
