#pragma once

#include <cstdint>

#include "runtime/Effect.h"

class CTextureBuffer;

// Copies the process area, as drawn so far this frame, into one of the
// driver's numbered texture buffers; the transitions draw from them.
class System_Rendertotexture : public CEffect
{
public:
    explicit System_Rendertotexture(CDemo* demo);

    // Throws when texture names no buffer of the driver.
    bool Init() override;
    void Render(int32_t time) override;
    bool Parse(CTokenizer& tokenizer) override;

    CTextureBuffer* buffer = nullptr; // the driver's
    int32_t texture = 0;
};
