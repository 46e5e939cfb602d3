#pragma once

#include <cstdint>

#include "runtime/Effect.h"
#include "script/CurveValue.h"

// Sets GL's scissor box from fractions of the process size and the driver's
// scissor flag; effects that honour the flag clip their drawing to the box.
// The scissor test itself is left as it is.
class System_Scissor : public CEffect
{
public:
    explicit System_Scissor(CDemo* demo);

    bool Init() override;
    void Render(int32_t time) override;
    bool Parse(CTokenizer& tokenizer) override;

    CCurveValue x;
    CCurveValue y;
    CCurveValue width;
    CCurveValue height;
    bool status = false;
};
