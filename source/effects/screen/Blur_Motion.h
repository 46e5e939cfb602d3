#pragma once

#include <memory>

#include "resources/TextureBuffer.h"
#include "runtime/Effect.h"
#include "script/CurveValue.h"

// Motion trail: once per interval the frame is mixed with the old trail
// picture (laid over it at newAlpha); every frame shows only the trail.
class Blur_Motion : public CEffect
{
public:
    explicit Blur_Motion(CDemo* demo);
    ~Blur_Motion() override;

    bool Init() override;
    void Render(int32_t time) override;
    bool Parse(CTokenizer& tokenizer) override;

    std::unique_ptr<CTextureBuffer> textureBuffer;
    std::unique_ptr<CTextureBuffer> trailBuffer;
    float newAlpha = 0.0f;
    CCurveValue interval;
    // Starts at 999999 so the first rendered frame begins an interval.
    CIntervalStep step{999999};
};
