#pragma once

#include <cstdint>
#include <memory>
#include <vector>

#include "effects/screen/FullFrame.h"
#include "resources/TextureBuffer.h"
#include "runtime/Effect.h"
#include "script/CurveValue.h"

// Jittering facets: the frame on a flat grid in perspective whose inner
// vertices get random x, y and z offsets, drawn anew once per interval.
class Distortion_Standard : public CEffect
{
public:
    explicit Distortion_Standard(CDemo* demo);
    ~Distortion_Standard() override;

    bool Init() override;
    void Render(int32_t time) override;
    bool Parse(CTokenizer& tokenizer) override;

    static constexpr uint32_t kMaxQuads = 1024;

    std::unique_ptr<CTextureBuffer> textureBuffer;
    SQuadGrid grid;
    CCurveValue interval;
    CCurveValue heightRange;
    CCurveValue horizontalRange;
    CCurveValue verticalRange;
    // One entry per grid vertex, SQuadGrid::Vertex order.
    std::vector<float> heightOffsets;
    std::vector<float> horizontalOffsets;
    std::vector<float> verticalOffsets;
    // Starts at 999999 so the first rendered frame rolls the offsets.
    CIntervalStep step{999999};
};
