/*
 * Draws the frame as overlapping, stretched tiles. Parse fills the four keys, and Init checks the
 * mesh, makes the buffer and sizes and fills one random margin per column and per row. Render
 * copies and clears the frame, then draws every cell widened by its column's margin and heightened
 * by its row's margin, while still sampling only the cell's own part of the copy. Render indexes
 * the vectors that Init sizes, so Init must come first.
 */
#include "effects/screen/Distortion_Mosaic.h"

#include <algorithm>

#include "effects/screen/FullFrame.h"
#include "runtime/Demo.h"
#include "runtime/Random.h"
#include "script/EffectFactory.h"
#include "script/Tokenizer.h"

VEXLOR_EFFECT_CREATOR(Distortion_Mosaic)

Distortion_Mosaic::Distortion_Mosaic(CDemo* demo) : CEffect(demo)
{
}

Distortion_Mosaic::~Distortion_Mosaic() = default;

bool Distortion_Mosaic::Init()
{
    // MeshCells throws when a side is above kMaxMeshSize. A side of 0 makes both loops here and in
    // Render run zero times.
    cells = MeshCells(Label("Distortion_Mosaic"), meshSizeX, meshSizeY, kMaxMeshSize, processWidth, processHeight);
    textureBuffer = std::make_unique<CTextureBuffer>(processWidth, processHeight, textureTarget);
    tileMarginX.assign(meshSizeX, 0);
    tileMarginY.assign(meshSizeY, 0);

    // A bound of 0 counts as 1 (margin 0) and still draws, so the sequence
    // left for later effects is the same as with 1.
    const uint32_t boundX = std::max<uint32_t>(maxSizeTileX, 1);
    const uint32_t boundY = std::max<uint32_t>(maxSizeTileY, 1);
    // Both margins are drawn in every (i, j) pass and overwrite earlier
    // passes: the picture and every later random value depend on it.
    for (uint32_t i = 0; i < meshSizeX; ++i)
        for (uint32_t j = 0; j < meshSizeY; ++j)
        {
            // For example, meshSizeX 2 and meshSizeY 3 use 12 draws in (X, Y) pairs. The values
            // kept are X[0] from draw 5, X[1] from draw 11, Y[0] from draw 8, Y[1] from draw 10
            // and Y[2] from draw 12.
            tileMarginX[i] = static_cast<int32_t>(static_cast<uint32_t>(Rand()) % boundX);
            tileMarginY[j] = static_cast<int32_t>(static_cast<uint32_t>(Rand()) % boundY);
        }
    return true;
}

void Distortion_Mosaic::Render(int32_t)
{
    glPushMatrix();
    // The copy is taken before the clear, so every tile samples the frame as it was before this
    // effect.
    CopyAndClear(*textureBuffer);
    BeginPixelDraw(*textureBuffer, demo, processWidth, processHeight);

    for (uint32_t i = 0; i < meshSizeX; ++i)
        for (uint32_t j = 0; j < meshSizeY; ++j)
        {
            const float marginX = static_cast<float>(tileMarginX[i]);
            const float marginY = static_cast<float>(tileMarginY[j]);
            // For a width of 640 and meshSizeX 4, a cell is 160 pixels wide. Column 1 with margin
            // 3 spans 157..323 but still shows s 0.25..0.5. Quads drawn later (j inner, i outer)
            // cover the overlaps of earlier ones.
            const float left = static_cast<float>(i) * cells.width - marginX;
            const float right = static_cast<float>(i + 1) * cells.width + marginX;
            const float bottom = static_cast<float>(j) * cells.height - marginY;
            const float top = static_cast<float>(j + 1) * cells.height + marginY;
            DrawQuad(left, bottom, right, top, static_cast<float>(i) * cells.texWidth,
                     static_cast<float>(j) * cells.texHeight, static_cast<float>(i + 1) * cells.texWidth,
                     static_cast<float>(j + 1) * cells.texHeight);
        }

    EndPixelDraw(*textureBuffer, demo);
    // This pops the matrix pushed before CopyAndClear.
    glPopMatrix();
}

bool Distortion_Mosaic::Parse(CTokenizer& tokenizer)
{
    return ParseKeys(tokenizer, "Distortion_Mosaic",
                     {
                         {"meshSizeX", &meshSizeX},
                         {"meshSizeY", &meshSizeY},
                         {"maxSizeTileX", &maxSizeTileX},
                         {"maxSizeTileY", &maxSizeTileY}
                     });
}
