#pragma once

#include <cstdint>

#include "math/Color.h"
#include "runtime/Effect.h"
#include "script/CurveValue.h"

// Lays one flat colour over the whole process area at an animated opacity:
// alpha rising to 1 fades the frame out to the colour, falling fades it in.
class Transition_Fade : public CEffect
{
public:
    explicit Transition_Fade(CDemo* demo);

    bool Init() override;
    // Leaves the blend function (GL_ONE, GL_ONE) and GL_TEXTURE_2D off, on
    // either texture target; scripts after a fade rely on both.
    void Render(int32_t time) override;
    bool Parse(CTokenizer& tokenizer) override;

    CCurveValue alpha;
    CColor fadeColor; // its alpha is never used
};
