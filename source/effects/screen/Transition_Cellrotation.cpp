/*
 * Draws a cell-folding transition between two of the driver's texture buffers. Init looks up both
 * buffers and works out the cell size from the process size, both in whole pixels and as texture
 * fractions. Render first draws texture01 as the lower picture. It then draws every cell of
 * texture02 on top, with two corners pulled inward in proportion to rotation, between ScissorOn
 * and EndPieces.
 */
#include "effects/screen/Transition_Cellrotation.h"

#include <string>

#include "effects/screen/FullFrame.h"
#include "resources/TextureBuffer.h"
#include "script/EffectFactory.h"
#include "script/Tokenizer.h"

VEXLOR_EFFECT_CREATOR(Transition_Cellrotation)

Transition_Cellrotation::Transition_Cellrotation(CDemo* demo) : CEffect(demo)
{
}

bool Transition_Cellrotation::Init()
{
    const std::string effect = "Transition_Cellrotation \"" + name + "\"";
    buffer01 = TextureBufferAt(demo, effect, "texture01", texture01);
    buffer02 = TextureBufferAt(demo, effect, "texture02", texture02);
    const uint32_t width = static_cast<uint32_t>(processWidth);
    const uint32_t height = static_cast<uint32_t>(processHeight);
    // Integer division rounds each cell down to whole pixels. For example, 640 / 3 gives 213,
    // leaving one pixel column uncovered; more cells than pixels gives 0.
    cellWidth = numCellsX > 0 ? static_cast<float>(width / numCellsX) : 0.0f;
    cellHeight = numCellsY > 0 ? static_cast<float>(height / numCellsY) : 0.0f;
    cellTexWidth = cellWidth / static_cast<float>(processWidth);
    cellTexHeight = cellHeight / static_cast<float>(processHeight);
    return true;
}

void Transition_Cellrotation::Render(int32_t time)
{
    const int32_t t = EffectTime(time);
    glPushMatrix();
    const float r = rotation.Evaluate(t);
    // At 90 degrees the shift is half a cell, so the moved corners meet at the centre. For
    // example, a cellWidth of 64 at 45 degrees gives dx = 16.
    const float dx = r * (1.0f / 90.0f) * (cellWidth * 0.5f);
    const float dy = r * (1.0f / 90.0f) * (cellHeight * 0.5f);
    DrawLowerPicture(processWidth, processHeight, *buffer01);

    ScissorOn(demo);
    buffer02->Bind();
    // The bottom-left and top-right corners move towards the cell's centre.
    // Cells narrower or lower than a pixel cover nothing (more cells than
    // pixels, or a count of 0): texture01 shows alone, however many there are.
    const SCellSize size{cellWidth, cellHeight, cellTexWidth, cellTexHeight};
    if (cellWidth > 0.0f && cellHeight > 0.0f)
        for (uint32_t i = 0; i < numCellsX; ++i)
            for (uint32_t j = 0; j < numCellsY; ++j)
                DrawCell(size, i, j, dx, dy, 0.0f);
    EndPieces(*buffer02, demo);
    glPopMatrix();
}

bool Transition_Cellrotation::Parse(CTokenizer& tokenizer)
{
    return ParseKeys(tokenizer, "Transition_Cellrotation",
                     {
                         {"rotation", &rotation},
                         {"texture01", &texture01},
                         {"texture02", &texture02},
                         {"numCellsX", &numCellsX},
                         {"numCellsY", &numCellsY}
                     });
}
