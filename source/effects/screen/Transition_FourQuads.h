#pragma once

#include <cstdint>

#include "math/Color.h"
#include "runtime/Effect.h"
#include "script/CurveValue.h"

// Four flat rectangles grow from the corners of the process area towards its
// centre lines, closing the picture like shutters. The left-hand rectangles
// are horizontalClosing wide; the right-hand ones take their width, and all
// four their height, from verticalClosing, so equal closings close evenly.
class Transition_FourQuads : public CEffect
{
public:
    explicit Transition_FourQuads(CDemo* demo);

    bool Init() override;
    // Draws under the texturing, depth test and scissor test in force.
    void Render(int32_t time) override;
    bool Parse(CTokenizer& tokenizer) override;

    CCurveValue alpha;
    CColor color; // its alpha is never used
    CCurveValue horizontalClosing;
    CCurveValue verticalClosing;
};
