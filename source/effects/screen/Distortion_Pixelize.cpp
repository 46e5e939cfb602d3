/*
 * Turns the frame into flat blocks. Init checks the mesh and makes the buffer. Render copies the
 * frame without clearing it, then, in pixel space, covers each cell with a quad whose texture
 * window is almost a single point at the cell's (i + 1, j + 1) corner.
 */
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
    cells = MeshCells(Label("Distortion_Pixelize"), meshSizeX, meshSizeY, kMaxMeshSize, processWidth, processHeight);
    textureBuffer = std::make_unique<CTextureBuffer>(processWidth, processHeight, textureTarget);
    return true;
}

void Distortion_Pixelize::Render(int32_t)
{
    glPushMatrix();
    // There is no clear here, so the cells the loop skips still show the frame that is already in
    // the framebuffer.
    textureBuffer->CopyFramebuffer();
    BeginPixelDraw(*textureBuffer, demo, processWidth, processHeight);

    // A window epsilon wide makes every fragment of the cell sample about the same spot. For
    // example, with meshSizeX 8, column 2 samples s = 3/8 = 0.375.
    const float epsilon = 0.000001f;
    // i + 1 < meshSizeX: the last column and row are skipped, and a mesh of 0
    // cannot wrap the bound.
    for (uint32_t i = 0; i + 1 < meshSizeX; ++i)
        for (uint32_t j = 0; j + 1 < meshSizeY; ++j)
        {
            // s and t are the cell's upper corner in texture space, not its lower one.
            const float s = static_cast<float>(i + 1) * cells.texWidth;
            const float t = static_cast<float>(j + 1) * cells.texHeight;
            DrawQuad(static_cast<float>(i) * cells.width, static_cast<float>(j) * cells.height,
                     static_cast<float>(i + 1) * cells.width, static_cast<float>(j + 1) * cells.height, s, t,
                     s + epsilon, t + epsilon);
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
