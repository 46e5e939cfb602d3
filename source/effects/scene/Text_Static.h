#pragma once

#include <cstdint>
#include <string>

#include "math/Color.h"
#include "runtime/Effect.h"
#include "script/CurveValue.h"

class CAlphabet;

// One line of fixed text in a bitmap font, each character a unit square with
// its glyph's texture, advanced by the glyph widths, aligned on its anchor.
class Text_Static : public CEffect
{
public:
    explicit Text_Static(CDemo* demo);

    // Throws when the alphabet map lacks the font.
    bool Init() override;
    void Render(int32_t time) override;
    bool Parse(CTokenizer& tokenizer) override;

    CCurveValue alpha;
    CColor color;
    CCurveValue charSeparation;
    CCurveValue x, y, z;
    std::string alphabet;
    std::string text;
    std::string align;
    CAlphabet* alphabetEntry = nullptr; // the driver's
    int32_t letterCount = 0;
    float widthSum = 0.0f;
    int32_t alignMode = 1; // 0 centre, 1 left, 2 right
};
