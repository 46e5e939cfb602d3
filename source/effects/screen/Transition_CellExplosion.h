#pragma once

#include <cstdint>
#include <vector>

#include "runtime/Effect.h"
#include "script/CurveValue.h"

class CTextureBuffer;

// In perspective: texture01 on a plane aspectRatio x 1 filling the view, and
// texture02 cut into cells over it; as alpha rises every cell flies along
// the view axis to its own random depth in minZ..maxZ and fades out.
class Transition_CellExplosion : public CEffect
{
public:
    explicit Transition_CellExplosion(CDemo* demo);

    // Seeds the generator with seed and draws the depths, two values per
    // cell, column by column from the left, bottom to top; the generator
    // stays seeded for later draws. Throws for an index that names no
    // buffer, an aspectRatio of 0 or not finite (a negative one mirrors the
    // picture) and more than kMaxPiecesPerAxis cells across or up.
    bool Init() override;
    void Render(int32_t time) override;
    bool Parse(CTokenizer& tokenizer) override;

    int32_t texture01 = 0;
    int32_t texture02 = 0;
    CCurveValue alpha;
    uint32_t numCellsX = 1;
    uint32_t numCellsY = 1;
    float aspectRatio = 1.333f;
    int32_t minZ = 0;
    int32_t maxZ = 0;
    uint32_t seed = 0;
    CTextureBuffer* buffer01 = nullptr; // the driver's
    CTextureBuffer* buffer02 = nullptr; // the driver's
    std::vector<float> cellDepths;      // cell (x, y) at y * numCellsX + x
    float cellWidth = 0.0f;             // plane units
    float cellHeight = 0.0f;
    float cellTexWidth = 0.0f;
    float cellTexHeight = 0.0f;
    float planeSizeX = 0.0f;
    float planeSizeY = 0.0f;
};
