#pragma once

#include <cstdint>

#include "runtime/Effect.h"
#include "script/CurveValue.h"

// White vertical bars, then horizontal ones, across the process area: a
// number of bars per direction, each a fraction of the size thick and at
// least a pixel.
class Overlays_Grid : public CEffect
{
public:
    explicit Overlays_Grid(CDemo* demo);

    bool Init() override;
    // A direction whose count is 0 or below draws no bars; counts above one
    // bar a pixel draw one a pixel.
    void Render(int32_t time) override;
    bool Parse(CTokenizer& tokenizer) override;

    CCurveValue alpha;
    CCurveValue numLinesX, numLinesY;       // bars across the width, the height
    CCurveValue lineRelSizeX, lineRelSizeY; // bar thickness, fraction of the size
};
