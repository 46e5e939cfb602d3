#pragma once

#include <cstdint>
#include <memory>
#include <vector>

#include "effects/screen/FullFrame.h"
#include "resources/TextureBuffer.h"
#include "runtime/Effect.h"
#include "script/CurveValue.h"

// The frame lifted into a bump: a grid seen in perspective whose inner
// vertices rise toward the viewer along a Gaussian bell, worked out anew
// every frame.
class Distortion_GaussBell : public CEffect
{
public:
    explicit Distortion_GaussBell(CDemo* demo);
    ~Distortion_GaussBell() override;

    bool Init() override;
    void Render(int32_t time) override;
    bool Parse(CTokenizer& tokenizer) override;

    static constexpr uint32_t kMaxQuads = 1024;

    std::unique_ptr<CTextureBuffer> textureBuffer;
    SQuadGrid grid;
    CCurveValue height; // read and kept; the bell does not use it
    CCurveValue centerX;
    CCurveValue centerY;
    CCurveValue sigma;
    CCurveValue gaussScale;
    std::vector<float> heights;
};
