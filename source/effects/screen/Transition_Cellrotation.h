#pragma once

#include <cstdint>

#include "runtime/Effect.h"
#include "script/CurveValue.h"

class CTextureBuffer;

// Cuts texture buffer texture02 into a grid of cells over texture01; as
// rotation goes from 0 to 90 degrees every cell folds about its diagonal from
// the top-left to the bottom-right corner until texture01 shows through.
class Transition_Cellrotation : public CEffect
{
public:
    explicit Transition_Cellrotation(CDemo* demo);

    // Throws for an index that names no buffer. A count of 0 gives no cells.
    bool Init() override;
    void Render(int32_t time) override;
    bool Parse(CTokenizer& tokenizer) override;

    CTextureBuffer* buffer01 = nullptr; // the driver's
    CTextureBuffer* buffer02 = nullptr; // the driver's
    CCurveValue rotation;               // degrees
    uint32_t numCellsX = 1;
    uint32_t numCellsY = 1;
    float cellWidth = 0.0f;  // whole pixels: the remainder is a margin
    float cellHeight = 0.0f; // at the right and the top
    float cellTexWidth = 0.0f;
    float cellTexHeight = 0.0f;
    uint32_t texture01 = 0;
    uint32_t texture02 = 0;
};
