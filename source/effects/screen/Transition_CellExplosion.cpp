#include "effects/screen/Transition_CellExplosion.h"

#include <cmath>
#include <sstream>
#include <string>

#include "effects/screen/FullFrame.h"
#include "resources/TextureBuffer.h"
#include "runtime/Random.h"
#include "script/EffectFactory.h"
#include "script/Tokenizer.h"

VEXLOR_EFFECT_CREATOR(Transition_CellExplosion)

Transition_CellExplosion::Transition_CellExplosion(CDemo* demo) : CEffect(demo)
{
}

bool Transition_CellExplosion::Init()
{
    const std::string effect = "Transition_CellExplosion \"" + name + "\"";
    buffer01 = TextureBufferAt(demo, effect, "texture01", texture01);
    buffer02 = TextureBufferAt(demo, effect, "texture02", texture02);
    // The cells' texture width is cellWidth / aspectRatio: 0 and the
    // infinities make it NaN. A negative width mirrors the plane.
    if (aspectRatio == 0.0f || !std::isfinite(aspectRatio))
    {
        std::ostringstream message;
        message << effect << ": aspectRatio " << aspectRatio << " is 0 or not finite";
        throw message.str();
    }
    CheckLimit(effect, "numCellsX", numCellsX, kMaxPiecesPerAxis);
    CheckLimit(effect, "numCellsY", numCellsY, kMaxPiecesPerAxis);

    planeSizeX = aspectRatio;
    planeSizeY = 1.0f;
    // No cells: texture01 alone, and nothing to divide by.
    cellWidth = numCellsX > 0 ? aspectRatio / static_cast<float>(numCellsX) : 0.0f;
    cellHeight = numCellsY > 0 ? 1.0f / static_cast<float>(numCellsY) : 0.0f;
    cellTexWidth = cellWidth / aspectRatio;
    cellTexHeight = cellHeight;
    cellDepths.resize(static_cast<std::size_t>(numCellsX) * numCellsY);

    SeedRandom(seed);
    for (uint32_t x = 0; x < numCellsX; ++x)
        for (uint32_t y = 0; y < numCellsY; ++y)
            cellDepths[static_cast<std::size_t>(y) * numCellsX + x] =
                RandomRange(static_cast<float>(minZ), static_cast<float>(maxZ), 0.0f);
    return true;
}

void Transition_CellExplosion::Render(int32_t time)
{
    const int32_t t = EffectTime(time);
    const float a = alpha.Evaluate(t);
    glPushMatrix();
    glMatrixMode(GL_PROJECTION);
    glPushMatrix();
    glLoadIdentity();
    gluPerspective(45.0, static_cast<double>(1.333f), static_cast<double>(0.001f), 10.0);
    glMatrixMode(GL_MODELVIEW);
    glLoadIdentity();
    glPushMatrix();

    glClear(GL_COLOR_BUFFER_BIT | GL_DEPTH_BUFFER_BIT);
    // The plane spans 0..planeSizeX by 0..planeSizeY, centred 1.2 in front of the eye.
    glLoadIdentity();
    glTranslatef(-planeSizeX * 0.5f, -planeSizeY * 0.5f, -1.2f);
    BeginBlendedPieces();
    buffer01->Bind();
    DrawQuad(0.0f, 0.0f, planeSizeX, planeSizeY, 0.0f, 0.0f, 1.0f, 1.0f);

    ScissorOn(demo);
    glColor4f(1.0f, 1.0f, 1.0f, 1.0f - a);
    buffer02->Bind();
    // Drawn in this order whatever their depths: the depth test is off.
    const SCellSize size{cellWidth, cellHeight, cellTexWidth, cellTexHeight};
    for (uint32_t x = 0; x < numCellsX; ++x)
        for (uint32_t y = 0; y < numCellsY; ++y)
            DrawCell(size, x, y, 0.0f, 0.0f, a * cellDepths[static_cast<std::size_t>(y) * numCellsX + x]);
    // EndOrtho pops the projection and the identity pushed above; the last
    // pop gives back the model view that Render found.
    EndPieces(*buffer02, demo);
    glPopMatrix();
}

bool Transition_CellExplosion::Parse(CTokenizer& tokenizer)
{
    return ParseKeys(tokenizer, "Transition_CellExplosion",
                     {
                         {"seed", &seed},
                         {"alpha", &alpha},
                         {"texture01", &texture01},
                         {"texture02", &texture02},
                         {"numCellsX", &numCellsX},
                         {"numCellsY", &numCellsY},
                         {"aspectRatio", &aspectRatio},
                         {"minZ", &minZ},
                         {"maxZ", &maxZ}
                     });
}
