#pragma once

#include <cstdint>

#include "runtime/Effect.h"

// Sets the driver's scissor flag and switches GL's scissor test with it.
// It does no stencil work.
class System_SetStencil : public CEffect
{
public:
    explicit System_SetStencil(CDemo* demo);

    bool Init() override;
    void Render(int32_t time) override;
    bool Parse(CTokenizer& tokenizer) override;

    bool scissor = false;
};
