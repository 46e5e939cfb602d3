#pragma once

#include <cstdint>

#include "runtime/Effect.h"

// Sets the GL viewport to width x height pixels at the lower-left corner.
// The driver keeps two: the process size at frame start, the window size at
// frame end.
class System_Setviewport : public CEffect
{
public:
    explicit System_Setviewport(CDemo* demo);
    System_Setviewport(CDemo* demo, uint32_t width, uint32_t height);

    bool Init() override;
    void Render(int32_t time) override;
    bool Parse(CTokenizer& tokenizer) override;

    uint32_t width = 0;
    uint32_t height = 0;
};
