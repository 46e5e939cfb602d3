#pragma once

#include <cstdint>

#include "runtime/Effect.h"
#include "script/CurveValue.h"

// A lattice of white rectangles over the process area from its lower-left
// corner; each is drawn twice, the second time inset by a pixel, so its
// inside is more opaque than its rim.
class Overlays_Dots : public CEffect
{
public:
    explicit Overlays_Dots(CDemo* demo);

    bool Init() override;
    // Draws nothing while either distance is below 1 pixel.
    void Render(int32_t time) override;
    bool Parse(CTokenizer& tokenizer) override;

    CCurveValue alpha; // each rectangle is drawn at half of it
    CCurveValue horizontalSize, verticalSize;         // pixels
    CCurveValue horizontalDistance, verticalDistance; // between centres, pixels
};
