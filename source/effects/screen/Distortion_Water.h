#pragma once

#include <cstdint>
#include <memory>

#include "effects/screen/FullFrame.h"
#include "resources/TextureBuffer.h"
#include "runtime/Effect.h"
#include "script/CurveValue.h"

// Rippling water seen straight on: once per interval drops set random inner
// vertices to a height and a two-buffer ripple steps once; the heights move
// the grid's vertices toward or away from the viewer. No lighting.
class Distortion_Water : public CEffect
{
public:
    explicit Distortion_Water(CDemo* demo);
    ~Distortion_Water() override;

    bool Init() override;
    void Render(int32_t time) override;
    bool Parse(CTokenizer& tokenizer) override;

    // The height buffers hold 65 x 65 vertices.
    static constexpr uint32_t kMaxQuads = 64;
    // Far more drops than the 63 x 63 inner vertices; keeps an interval bounded.
    static constexpr int32_t kMaxDrops = 65536;

    std::unique_ptr<CTextureBuffer> textureBuffer;
    SQuadGrid grid;
    CCurveValue numGenerators;
    CCurveValue generatorsHeight;
    CCurveValue damping;
    CCurveValue interval;
    // heights[buffer][i][j]: vertex i across, j up.
    float heights[2][kMaxQuads + 1][kMaxQuads + 1] = {};
    uint32_t currentBuffer = 0;
    uint32_t previousBuffer = 1;
    // Starts at 999999 so the first rendered frame drops and steps.
    CIntervalStep step{999999};
};
