#pragma once

#include "runtime/Effect.h"
#include "script/CurveValue.h"

// Accepted in scripts with its interval; prepares and draws nothing.
class Nature_Water : public CEffect
{
public:
    explicit Nature_Water(CDemo* demo);

    bool Init() override;
    void Render(int32_t time) override;
    bool Parse(CTokenizer& tokenizer) override;

    CCurveValue interval;
};
