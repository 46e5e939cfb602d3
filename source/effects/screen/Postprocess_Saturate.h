#pragma once

#include <cstdint>
#include <memory>

#include "runtime/Effect.h"
#include "script/CurveValue.h"

class CTextureBuffer;

// Burns the picture towards white: the frame A and a whitened copy B (A at
// alpha index over the clear colour under a white veil of alpha index^3) are
// added with two texture units, the second in GL_ADD.
class Postprocess_Saturate : public CEffect
{
public:
    explicit Postprocess_Saturate(CDemo* demo);
    ~Postprocess_Saturate() override;

    // Throws when the GL lacks the GL_ADD texture environment.
    bool Init() override;
    void Render(int32_t time) override;
    bool Parse(CTokenizer& tokenizer) override;

    std::unique_ptr<CTextureBuffer> textureBuffer;
    std::unique_ptr<CTextureBuffer> whitenedBuffer;
    CCurveValue index;
};
