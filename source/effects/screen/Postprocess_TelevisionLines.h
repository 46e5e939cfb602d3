#pragma once

#include <cstdint>

#include "runtime/Effect.h"
#include "script/CurveValue.h"

// Dark scan lines over the picture: translucent black bars across the
// process width from the bottom row up, numLines of them over the height.
class Postprocess_TelevisionLines : public CEffect
{
public:
    explicit Postprocess_TelevisionLines(CDemo* demo);

    bool Init() override;
    void Render(int32_t time) override;
    bool Parse(CTokenizer& tokenizer) override;

    CCurveValue numLines;
    CCurveValue lineRelSize;
    CCurveValue alpha;
};
