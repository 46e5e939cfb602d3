/*
 * A random wireframe terrain. Init checks the keys, sizes the height grid to (sizeX + 1) by (sizeY
 * + 1) points and fills it once. Render ignores the time and draws every cell as two triangles in
 * line mode under a tilted view, then restores fill mode and the matrix.
 */
#include "effects/scene/Structure_Terrain.h"

#include <string>

#include "effects/screen/FullFrame.h"
#include "runtime/Random.h"
#include "script/EffectFactory.h"
#include "script/Tokenizer.h"

VEXLOR_EFFECT_CREATOR(Structure_Terrain)

Structure_Terrain::Structure_Terrain(CDemo* demo) : CEffect(demo)
{
}

bool Structure_Terrain::Init()
{
    const std::string effect = "Structure_Terrain \"" + name + "\"";
    // A size of "-1" reads as 4294967295: the grid would wrap to no points.
    CheckLimit(effect, "sizeX", sizeX, kMaxCells);
    CheckLimit(effect, "sizeY", sizeY, kMaxCells);
    if (numQuadsX == 0)
        throw effect + ": numQuadsX 0 must be at least 1";
    if (numQuadsY == 0)
        throw effect + ": numQuadsY 0 must be at least 1";

    const uint32_t pointsX = sizeX + 1;
    const uint32_t pointsY = sizeY + 1;
    heights.assign(std::size_t(pointsX) * pointsY, 0.0f);
    // Integer division: sizeX 10 over 4 quads gives a width of 2, not 2.5, and more quads than
    // cells gives 0. The numQuads keys set only the spacing; Render still draws sizeX by sizeY
    // cells.
    cellWidth = static_cast<float>(sizeX / numQuadsX);
    cellHeight = static_cast<float>(sizeY / numQuadsY);
    // Drawn column by column: point (x, y) takes draw x * (sizeY + 1) + y.
    for (uint32_t x = 0; x < pointsX; ++x)
        for (uint32_t y = 0; y < pointsY; ++y)
            heights[std::size_t(y) * pointsX + x] = RandomRange(0, 1, 0);
    return true;
}

void Structure_Terrain::Render(int32_t)
{
    glPushMatrix();
    glLoadIdentity();
    glTranslatef(-50, 0, -100);
    glRotatef(-45, 1, 0, 0);

    BeginBlending();
    glColor4f(1, 1, 1, 1);
    glPolygonMode(GL_FRONT_AND_BACK, GL_LINE);
    ScissorOn(demo);

    // x and y stop one short of the point counts, so Height(x + 1, y + 1) reaches at most the last
    // stored point.
    for (uint32_t x = 0; x < sizeX; ++x)
        for (uint32_t y = 0; y < sizeY; ++y)
        {
            const float X = static_cast<float>(x) * cellWidth;
            const float Y = static_cast<float>(y) * cellHeight;
            glBegin(GL_TRIANGLES);
            glVertex3f(X, Y, Height(x, y));
            glVertex3f(X, Y + cellHeight, Height(x, y + 1));
            glVertex3f(X + cellWidth, Y + cellHeight, Height(x + 1, y + 1));
            glEnd();
            glBegin(GL_TRIANGLES);
            glVertex3f(X, Y, Height(x, y));
            glVertex3f(X + cellWidth, Y + cellHeight, Height(x + 1, y + 1));
            glVertex3f(X + cellWidth, Y, Height(x + 1, y));
            glEnd();
        }

    ScissorOff(demo);
    // Line mode is set back to fill before the blending ends, so later effects draw solid
    // polygons.
    glPolygonMode(GL_FRONT_AND_BACK, GL_FILL);
    EndBlending();
    glPopMatrix();
}

bool Structure_Terrain::Parse(CTokenizer& tokenizer)
{
    return ParseKeys(tokenizer, "Structure_Terrain",
                     {
                         {"sizeX", &sizeX},
                         {"sizeY", &sizeY},
                         {"numQuadsX", &numQuadsX},
                         {"numQuadsY", &numQuadsY}
                     });
}
