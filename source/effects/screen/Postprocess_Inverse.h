#pragma once

#include <cstdint>
#include <memory>

#include "runtime/Effect.h"
#include "script/CurveValue.h"

class CTextureBuffer;

// Turns the picture drawn so far into its negative: the frame copy is drawn
// back with the logic operation GL_COPY_INVERTED. alpha reaches only the
// frame buffer's alpha channel; the colours are inverted whatever it is.
class Postprocess_Inverse : public CEffect
{
public:
    explicit Postprocess_Inverse(CDemo* demo);
    ~Postprocess_Inverse() override;

    bool Init() override;
    void Render(int32_t time) override;
    bool Parse(CTokenizer& tokenizer) override;

    std::unique_ptr<CTextureBuffer> textureBuffer;
    CCurveValue alpha;
};
