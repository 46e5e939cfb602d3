#pragma once

#include <cstdint>
#include <memory>

#include "math/Color.h"
#include "platform/Gl.h"
#include "resources/TextureBuffer.h"
#include "runtime/Effect.h"
#include "script/CurveValue.h"

// Glow of the bright parts: the frame less a threshold, accumulated in the
// light colour, blurred with the two-unit pass loop and added to the frame.
class Postprocess_Glow : public CEffect
{
public:
    explicit Postprocess_Glow(CDemo* demo);
    ~Postprocess_Glow() override;

    bool Init() override;
    void Render(int32_t time) override;
    bool Parse(CTokenizer& tokenizer) override;

    // On an 8-bit colour buffer every channel reaches its fixed point within
    // 255 additive draws, so further draws change no pixel.
    static constexpr uint32_t kMaxAccumulationDraws = 255;

    std::unique_ptr<CTextureBuffer> textureBuffer;
    std::unique_ptr<CTextureBuffer> glowBuffer;
    CCurveValue radius;
    CCurveValue displacement;
    bool horizontal = false;
    bool vertical = false;
    CCurveValue threshold;
    uint32_t accumulation = 0;
    CColor lightColor;

private:
    // The blend-equation entry point found at Init.
    PFNGLBLENDEQUATIONEXTPROC blendEquation = nullptr;
};
