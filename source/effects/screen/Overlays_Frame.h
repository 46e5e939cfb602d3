#pragma once

#include <cstdint>

#include "math/Color.h"
#include "runtime/Effect.h"
#include "script/CurveValue.h"

// A border of four bands along the edges of the process area, each reaching
// 10 pixels past the area on every side.
class Overlays_Frame : public CEffect
{
public:
    explicit Overlays_Frame(CDemo* demo);

    bool Init() override;
    void Render(int32_t time) override;
    bool Parse(CTokenizer& tokenizer) override;

    CCurveValue alpha;
    CColor color;         // its alpha is not used
    CCurveValue relSizeX; // left and right bands, fraction of the width
    CCurveValue relSizeY; // bottom and top bands, fraction of the height
};
