#pragma once

#include <string>

#include "runtime/Effect.h"
#include "script/CurveValue.h"

class CTextureEntry;

// One named texture on a quad in the frame's perspective, moved, turned
// about three axes and faded by its curves.
class Bitmap_Standard : public CEffect
{
public:
    explicit Bitmap_Standard(CDemo* demo);

    // Throws when the texture map lacks the name.
    bool Init() override;
    void Render(int32_t time) override;
    bool Parse(CTokenizer& tokenizer) override;

    CCurveValue x, y, z;
    CCurveValue width, height; // half extents along the quad's own axes
    CCurveValue angleX, angleY, angleZ;
    CCurveValue alpha;
    CTextureEntry* textureEntry = nullptr; // the driver's
    std::string texture;
};
