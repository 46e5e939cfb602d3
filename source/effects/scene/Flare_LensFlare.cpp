/*
 * Registers the lens-flare effect. Init resolves the textures once. Each frame, Render turns the
 * centre, radius and alpha curves into pixel values, stores them in members, then calls
 * DrawSprite, which reads them but evaluates no curves itself. Render must therefore set flareX,
 * flareY, flareSize and flareAlpha before any DrawSprite call. Only slot 0 is drawn, and slots 1
 * to 6 are looked up without failing.
 */
#include "effects/scene/Flare_LensFlare.h"

#include "effects/scene/Sprites.h"
#include "effects/screen/FullFrame.h"
#include "resources/TextureEntry.h"
#include "runtime/Demo.h"
#include "script/EffectFactory.h"
#include "script/Tokenizer.h"

VEXLOR_EFFECT_CREATOR(Flare_LensFlare)

Flare_LensFlare::Flare_LensFlare(CDemo* demo) : CEffect(demo)
{
}

bool Flare_LensFlare::Init()
{
    textureEntries[0] = FindNamed(demo->textures, texture01, "Flare_LensFlare", "texture", "texture01");
    // These names go through find rather than FindNamed, so a name the map lacks leaves nullptr
    // instead of throwing; slot i + 1 holds the texture named by unused[i].
    const std::string* const unused[] = {&texture02, &texture03, &texture04, &texture05, &texture06, &texture07};
    for (std::size_t i = 0; i < std::size(unused); ++i)
    {
        const auto found = demo->textures.find(*unused[i]);
        textureEntries[i + 1] = found == demo->textures.end() ? nullptr : found->second;
    }
    return true;
}

void Flare_LensFlare::Render(int32_t time)
{
    const int32_t t = EffectTime(time);
    const float w = static_cast<float>(processWidth);
    const float h = static_cast<float>(processHeight);
    glPushMatrix();
    // The product is truncated toward zero: a centre of 0.501 on a 640-pixel width gives 320.64
    // and so 320.
    flareX = TruncToInt32(flareCenterX.Evaluate(t) * w);
    flareY = TruncToInt32(flareCenterY.Evaluate(t) * h);
    // The width for both extents keeps the sprite square.
    flareSize = flareRadius.Evaluate(t) * w;
    flareAlpha = alpha.Evaluate(t);
    // The projection is in process-area pixels, the same units as flareX, flareY and flareSize.
    BeginOrtho(processWidth, processHeight);
    BeginBlending();
    // A scale of 1 and unit alpha and size factors draw texture01 at exactly this frame's centre,
    // half size and opacity.
    DrawSprite(1, textureEntries[0], 1, 1);
    EndBlending();
    EndOrtho();
    glPopMatrix();
}

void Flare_LensFlare::DrawSprite(float scale, CTextureEntry* texture, float alphaScale, float sizeScale)
{
    // With scale 1 this is flareX itself; other scales multiply the centre's coordinates about the
    // projection's origin.
    const int32_t px = TruncToInt32(static_cast<float>(flareX) * scale);
    const int32_t py = TruncToInt32(static_cast<float>(flareY) * scale);
    glColor4f(1, 1, 1, alphaScale * flareAlpha);
    const float r = sizeScale * flareSize;
    // A generated flare shows its first picture whatever the time.
    texture->Bind(0);
    // Whole-pixel corners.
    const auto corner = [](int32_t centre, float offset) {
        // The offset is added before truncating, so each edge lands on a whole pixel: centre 320
        // and r 20.7 give 299.3 and 340.7, so the edges fall at 299 and 340.
        return static_cast<float>(TruncToInt32(static_cast<float>(centre) + offset));
    };
    DrawSpriteQuad(corner(px, -r), corner(py, -r), corner(px, r), corner(py, r), 0);
    texture->Unbind();
}

bool Flare_LensFlare::Parse(CTokenizer& tokenizer)
{
    return ParseKeys(tokenizer, "Flare_LensFlare",
                     {
                         {"texture01", &texture01},
                         {"texture02", &texture02},
                         {"texture03", &texture03},
                         {"texture04", &texture04},
                         {"texture05", &texture05},
                         {"texture06", &texture06},
                         {"texture07", &texture07},
                         {"flareCenterX", &flareCenterX},
                         {"flareCenterY", &flareCenterY},
                         {"flareRadius", &flareRadius},
                         {"alpha", &alpha}
                     });
}
