#pragma once

#include <cstdint>

#include "runtime/Effect.h"
#include "script/CurveValue.h"

class CTextureBuffer;

// Replaces the frame with a per-pixel mix of two of the driver's texture
// buffers, made in one pass by the texture combiner of unit 1:
// texture01 * alpha + texture02 * (1 - alpha).
class Transition_Crossfade : public CEffect
{
public:
    explicit Transition_Crossfade(CDemo* demo);

    // Throws when an index names no buffer of the driver.
    bool Init() override;
    void Render(int32_t time) override;
    bool Parse(CTokenizer& tokenizer) override;

    CCurveValue alpha;
    CTextureBuffer* buffer01 = nullptr; // the driver's
    CTextureBuffer* buffer02 = nullptr; // the driver's
    int32_t texture01 = 0;
    int32_t texture02 = 0;
};
