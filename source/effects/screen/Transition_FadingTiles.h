#pragma once

#include <cstdint>
#include <vector>

#include "runtime/Effect.h"
#include "script/CurveValue.h"

class CTextureBuffer;

// Cuts texture buffer texture02 into a grid of tiles over texture01; each
// tile vanishes once alpha reaches its random threshold: alpha 0 shows
// texture02, alpha 1 texture01.
class Transition_FadingTiles : public CEffect
{
public:
    explicit Transition_FadingTiles(CDemo* demo);

    // Draws the thresholds from the running generator, two values per tile,
    // column by column from the left, bottom to top. Throws for an index
    // that names no buffer and for more than kMaxPiecesPerAxis tiles across
    // or up.
    bool Init() override;
    void Render(int32_t time) override;
    bool Parse(CTokenizer& tokenizer) override;

    CTextureBuffer* buffer01 = nullptr; // the driver's
    CTextureBuffer* buffer02 = nullptr; // the driver's
    CCurveValue alpha;
    uint32_t numQuadsX = 1;
    uint32_t numQuadsY = 1;
    std::vector<float> tileThresholds; // tile (x, y) at y * numQuadsX + x
    float tileWidth = 0.0f;
    float tileHeight = 0.0f;
    float tileTexWidth = 0.0f;
    float tileTexHeight = 0.0f;
    int32_t texture01 = 0;
    int32_t texture02 = 0;
};
