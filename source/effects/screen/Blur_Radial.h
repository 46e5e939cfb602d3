#pragma once

#include <cstdint>
#include <memory>

#include "resources/TextureBuffer.h"
#include "runtime/Effect.h"
#include "script/CurveValue.h"

// Zoom blur: the frame copy drawn `times` times over the frame, each copy
// sampling a smaller window about the centre at a lower alpha.
class Blur_Radial : public CEffect
{
public:
    explicit Blur_Radial(CDemo* demo);
    ~Blur_Radial() override;

    bool Init() override;
    void Render(int32_t time) override;
    bool Parse(CTokenizer& tokenizer) override;

    // More copies than this per frame would stall the player.
    static constexpr uint32_t kMaxTimes = 4096;

    uint32_t times = 0;
    CCurveValue relSizeX;
    CCurveValue relSizeY;
    CCurveValue alphaInc;
    CCurveValue centerX;
    CCurveValue centerY;
    CCurveValue globalAlpha;
    std::unique_ptr<CTextureBuffer> textureBuffer;
};
