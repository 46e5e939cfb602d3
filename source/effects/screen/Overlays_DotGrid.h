#pragma once

#include <cstdint>

#include "math/Color.h"
#include "runtime/Effect.h"
#include "script/CurveValue.h"

// Single-pixel points on a 2-pixel pitch over a rectangle given in
// fractions of the process area.
class Overlays_DotGrid : public CEffect
{
public:
    explicit Overlays_DotGrid(CDemo* demo);

    bool Init() override;
    void Render(int32_t time) override;
    bool Parse(CTokenizer& tokenizer) override;

    CCurveValue alpha;
    CColor color; // its alpha is not used
    CCurveValue x, y;         // lower-left corner
    CCurveValue sizeX, sizeY; // extent
};
