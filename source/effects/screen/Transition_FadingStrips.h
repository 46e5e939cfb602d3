#pragma once

#include <cstdint>
#include <vector>

#include "runtime/Effect.h"
#include "script/CurveValue.h"

class CTextureBuffer;

// Cuts texture buffer texture01 into horizontal strips over texture02; as
// alpha rises each strip slides sideways at its own random speed until it has
// left the area: alpha 0 shows texture01, alpha 1 texture02.
class Transition_FadingStrips : public CEffect
{
public:
    explicit Transition_FadingStrips(CDemo* demo);

    // Draws the strips' speeds from the running generator, two values per
    // strip. Throws for an index that names no buffer and for more than
    // kMaxPiecesPerAxis strips.
    bool Init() override;
    void Render(int32_t time) override;
    bool Parse(CTokenizer& tokenizer) override;

    CTextureBuffer* buffer01 = nullptr; // the driver's
    CTextureBuffer* buffer02 = nullptr; // the driver's
    CCurveValue alpha;
    uint32_t numStrips = 1;
    std::vector<float> stripSpeeds; // strip 0 at the bottom; never 0
    float stripHeight = 0.0f;
    float stripTexHeight = 0.0f;
    int32_t texture01 = 0;
    int32_t texture02 = 0;
};
