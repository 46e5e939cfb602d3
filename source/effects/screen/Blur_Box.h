#pragma once

#include <memory>

#include "resources/TextureBuffer.h"
#include "runtime/Effect.h"
#include "script/CurveValue.h"

// Box-like blur of the frame: passes on two texture units average the frame
// copy with the running result at offsets that double from step to step. The
// running result carries over from one rendered frame to the next.
class Blur_Box : public CEffect
{
public:
    explicit Blur_Box(CDemo* demo);
    ~Blur_Box() override;

    bool Init() override;
    void Render(int32_t time) override;
    bool Parse(CTokenizer& tokenizer) override;

    std::unique_ptr<CTextureBuffer> textureBuffer;
    std::unique_ptr<CTextureBuffer> blurBuffer;
    CCurveValue radius;
    CCurveValue displacement;
    bool horizontal = false;
    bool vertical = false;
};
