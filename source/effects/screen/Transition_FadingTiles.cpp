/*
 * Covers a full-frame copy of texture01 with a grid of tiles cut from texture02, and drops each
 * tile once alpha has reached that tile's random threshold. Init looks up both buffers, checks and
 * sizes the grid and fills one threshold per tile; Render reads those thresholds back on every
 * frame with the same y * numQuadsX + x layout. Because the thresholds lie in 0..1, a tile stays
 * on screen until alpha passes its threshold.
 */
#include "effects/screen/Transition_FadingTiles.h"

#include <string>

#include "effects/screen/FullFrame.h"
#include "resources/TextureBuffer.h"
#include "runtime/Random.h"
#include "script/EffectFactory.h"
#include "script/Tokenizer.h"

VEXLOR_EFFECT_CREATOR(Transition_FadingTiles)

Transition_FadingTiles::Transition_FadingTiles(CDemo* demo) : CEffect(demo)
{
}

bool Transition_FadingTiles::Init()
{
    const std::string effect = "Transition_FadingTiles \"" + name + "\"";
    buffer01 = TextureBufferAt(demo, effect, "texture01", texture01);
    buffer02 = TextureBufferAt(demo, effect, "texture02", texture02);
    // Both axes are checked before the grid is sized from them.
    CheckLimit(effect, "numQuadsX", numQuadsX, kMaxPiecesPerAxis);
    CheckLimit(effect, "numQuadsY", numQuadsY, kMaxPiecesPerAxis);
    const float width = static_cast<float>(processWidth);
    const float height = static_cast<float>(processHeight);
    // No tiles: texture01 alone, and nothing to divide by.
    tileWidth = numQuadsX > 0 ? width / static_cast<float>(numQuadsX) : 0.0f;
    tileHeight = numQuadsY > 0 ? height / static_cast<float>(numQuadsY) : 0.0f;
    // Tile sizes as a share of the texture; for example, 640 x 480 with 8 x 6 tiles gives 80 x 80
    // pixels and 0.125 x 0.1667.
    tileTexWidth = tileWidth / width;
    tileTexHeight = tileHeight / height;
    // Cast to std::size_t before multiplying, so the product of two large counts is not formed in
    // 32 bits.
    tileThresholds.resize(static_cast<std::size_t>(numQuadsX) * numQuadsY);
    for (uint32_t x = 0; x < numQuadsX; ++x)
        for (uint32_t y = 0; y < numQuadsY; ++y)
            tileThresholds[static_cast<std::size_t>(y) * numQuadsX + x] = RandomRange(0.0f, 1.0f, 0.0f);
    return true;
}

void Transition_FadingTiles::Render(int32_t time)
{
    const int32_t t = EffectTime(time);
    glPushMatrix();
    const float a = alpha.Evaluate(t);
    // texture01 is drawn full frame first, so it shows wherever a tile has gone.
    DrawLowerPicture(processWidth, processHeight, *buffer01);
    buffer01->Unbind();

    ScissorOn(demo);
    buffer02->Bind();
    for (uint32_t x = 0; x < numQuadsX; ++x)
    {
        const float left = static_cast<float>(x);
        const float right = static_cast<float>(x + 1);
        for (uint32_t y = 0; y < numQuadsY; ++y)
        {
            // A threshold equal to alpha has already gone.
            if (!(tileThresholds[static_cast<std::size_t>(y) * numQuadsX + x] > a))
                continue;
            const float below = static_cast<float>(y);
            const float above = static_cast<float>(y + 1);
            // The tile and its texture rectangle cover the same share of the area, so the tiles
            // still on screen match texture02 pixel for pixel.
            DrawQuad(left * tileWidth, below * tileHeight, right * tileWidth, above * tileHeight,
                     left * tileTexWidth, below * tileTexHeight, right * tileTexWidth, above * tileTexHeight);
        }
    }
    EndPieces(*buffer02, demo);
    glPopMatrix();
}

bool Transition_FadingTiles::Parse(CTokenizer& tokenizer)
{
    return ParseKeys(tokenizer, "Transition_FadingTiles",
                     {
                         {"alpha", &alpha},
                         {"texture01", &texture01},
                         {"texture02", &texture02},
                         {"numQuadsX", &numQuadsX},
                         {"numQuadsY", &numQuadsY}
                     });
}
