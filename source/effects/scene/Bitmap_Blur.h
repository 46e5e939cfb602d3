#pragma once

#include <string>

#include "runtime/Effect.h"
#include "script/CurveValue.h"

class CTextureEntry;

// A named texture drawn as a stack of faint copies, each stretched a little
// further outward horizontally and vertically: a blurred, glowing image.
class Bitmap_Blur : public CEffect
{
public:
    explicit Bitmap_Blur(CDemo* demo);

    // Throws when the texture map lacks the name.
    bool Init() override;
    void Render(int32_t time) override;
    bool Parse(CTokenizer& tokenizer) override;

    std::string texture;
    CCurveValue x, y, z;
    CCurveValue width, height; // scale of the unit quad along the screen's axes
    CCurveValue angleX, angleY, angleZ;
    CCurveValue alpha; // each copy is drawn at a tenth of it
    CCurveValue times; // number of copies
    // Growth of the copies' half extents per copy; exactly -1 switches a direction off.
    CCurveValue displacementX, displacementY;
    CTextureEntry* textureEntry = nullptr; // the driver's
};
