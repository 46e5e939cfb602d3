#include "effects/screen/Distortion_Pixelize.h"

#include "effects/screen/FullFrame.h"
#include "runtime/Demo.h"
#include "script/EffectFactory.h"
#include "script/Tokenizer.h"

VEXLOR_EFFECT_CREATOR(Distortion_Pixelize)

Distortion_Pixelize::Distortion_Pixelize(CDemo* demo) : CEffect(demo)
{
}

Distortion_Pixelize::~Distortion_Pixelize() = default;

bool Distortion_Pixelize::Init()
{
    CheckLimit(name, "meshSizeX", meshSizeX, kMaxMeshSize);
    CheckLimit(name, "meshSizeY", meshSizeY, kMaxMeshSize);
    textureBuffer = std::make_unique<CTextureBuffer>(processWidth, processHeight, textureTarget);
    // A mesh of 0 draws no cell; its sizes are never used.
    if (meshSizeX > 0 && meshSizeY > 0)
    {
        cellWidth = static_cast<float>(processWidth) / static_cast<float>(meshSizeX);
        cellHeight = static_cast<float>(processHeight) / static_cast<float>(meshSizeY);
        texCellWidth = cellWidth / static_cast<float>(processWidth);
        texCellHeight = cellHeight / static_cast<float>(processHeight);
    }
    return true;
}

void Distortion_Pixelize::Render(int32_t)
{
    glPushMatrix();
    textureBuffer->CopyFramebuffer();
    BeginPixelDraw(*textureBuffer, demo, processWidth, processHeight);

    const float epsilon = 0.000001f;
    // i + 1 < meshSizeX: the last column and row are skipped, and a mesh of 0
    // cannot wrap the bound.
    for (uint32_t i = 0; i + 1 < meshSizeX; ++i)
        for (uint32_t j = 0; j + 1 < meshSizeY; ++j)
        {
            const float s = static_cast<float>(i + 1) * texCellWidth;
            const float t = static_cast<float>(j + 1) * texCellHeight;
            DrawQuad(static_cast<float>(i) * cellWidth, static_cast<float>(j) * cellHeight,
                     static_cast<float>(i + 1) * cellWidth, static_cast<float>(j + 1) * cellHeight, s, t, s + epsilon,
                     t + epsilon);
        }

    EndPixelDraw(*textureBuffer, demo);
    glPopMatrix();
}

bool Distortion_Pixelize::Parse(CTokenizer& tokenizer)
{
    return ParseKeys(tokenizer, "Distortion_Pixelize",
                     {
                         {"meshSizeX", &meshSizeX},
                         {"meshSizeY", &meshSizeY}
                     });
}
