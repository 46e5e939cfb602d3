#pragma once

#include <array>
#include <string>

#include "runtime/Effect.h"
#include "script/CurveValue.h"

class CTextureEntry;

// A flare sprite laid over the frame: a square of the first texture in
// process-area pixels, with an animated centre, radius and opacity.
// Seven textures are named; only the first is drawn.
class Flare_LensFlare : public CEffect
{
public:
    explicit Flare_LensFlare(CDemo* demo);

    // Throws when the texture map lacks texture01; the six others are
    // never drawn, so a name the map lacks leaves their slot empty.
    bool Init() override;
    void Render(int32_t time) override;
    bool Parse(CTokenizer& tokenizer) override;

    // Draws texture centred at the current centre times scale, with the
    // current half size times sizeScale and opacity times alphaScale.
    void DrawSprite(float scale, CTextureEntry* texture, float alphaScale, float sizeScale);

    std::array<CTextureEntry*, 7> textureEntries{}; // the driver's
    CCurveValue flareCenterX, flareCenterY; // fractions of the process width and height
    CCurveValue flareRadius;                // half size as a fraction of the process width
    CCurveValue alpha;
    // This frame's values, set by Render for DrawSprite.
    float flareAlpha = 0.0f;
    int32_t flareX = 0;
    int32_t flareY = 0;
    float flareSize = 0.0f;
    std::string texture01, texture02, texture03, texture04, texture05, texture06, texture07;
};
