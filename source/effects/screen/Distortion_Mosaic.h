#pragma once

#include <cstdint>
#include <memory>
#include <vector>

#include "effects/screen/FullFrame.h"
#include "resources/TextureBuffer.h"
#include "runtime/Effect.h"

// Overlapping tiles: each cell of a meshSizeX x meshSizeY grid shows its own
// piece of the frame, stretched outwards by a random margin of its column and
// of its row. The margins are drawn once, at Init.
class Distortion_Mosaic : public CEffect
{
public:
    explicit Distortion_Mosaic(CDemo* demo);
    ~Distortion_Mosaic() override;

    bool Init() override;
    void Render(int32_t time) override;
    bool Parse(CTokenizer& tokenizer) override;

    // Init draws 2 x meshSizeX x meshSizeY values and every frame draws as
    // many tiles: both must stay bounded.
    static constexpr uint32_t kMaxMeshSize = 4096;

    std::unique_ptr<CTextureBuffer> textureBuffer;
    uint32_t meshSizeX = 0;
    uint32_t meshSizeY = 0;
    uint32_t maxSizeTileX = 0;
    uint32_t maxSizeTileY = 0;
    SCellSize cells;
    std::vector<int32_t> tileMarginX;
    std::vector<int32_t> tileMarginY;
};
