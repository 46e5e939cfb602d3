#pragma once

#include <cstdint>
#include <memory>

#include "runtime/Effect.h"
#include "script/CurveValue.h"

class CTextureBuffer;
class CTextureEntry;

// A television with bad reception: the frame rolls vertically under a layer
// of white noise, and a band of the same noise crosses the picture. The
// noise is generated anew once per interval from the program's generator.
class Postprocess_TelevisionNoise : public CEffect
{
public:
    explicit Postprocess_TelevisionNoise(CDemo* demo);
    ~Postprocess_TelevisionNoise() override;

    // Throws when the noise size is 0 or beyond the GL's texture limit.
    bool Init() override;
    void Render(int32_t time) override;
    bool Parse(CTokenizer& tokenizer) override;

    uint32_t noiseSizeX = 0;
    uint32_t noiseSizeY = 0;
    CCurveValue interval;
    CCurveValue screenAlpha;
    CCurveValue screenDisplacement;
    CCurveValue noiseLineAlpha;
    CCurveValue noiseLineDisplacement;
    CCurveValue noiseLineHeight;
    std::unique_ptr<CTextureBuffer> textureBuffer;
    // The effect's own; not entered in the driver's texture map.
    std::unique_ptr<CTextureEntry> noiseTexture;
};
