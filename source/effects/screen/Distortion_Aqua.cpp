#include "effects/screen/Distortion_Aqua.h"

#include <algorithm>
#include <utility>

#include "math/Vector3.h"
#include "runtime/Demo.h"
#include "script/EffectFactory.h"
#include "script/Tokenizer.h"

VEXLOR_EFFECT_CREATOR(Distortion_Aqua)

namespace
{

CVector3 ToVector(const CVertexGrid::Triple& p)
{
    return CVector3(p.x, p.y, p.z);
}

// The per-cell element (x, y) addressed with a row length of width, so the
// element after a row's last cell is the next row's first. Past the arrays
// (the top row, and the cell after the last of the row below it) the cell
// with its column and row clamped to the grid is used instead.
std::size_t CellIndex(const CVertexGrid& grid, uint32_t x, uint32_t y)
{
    const std::size_t index = std::size_t(grid.width) * y + x;
    if (index < std::size_t(grid.width) * grid.height)
        return index;
    const std::size_t column = std::min(x, grid.width - 1);
    const std::size_t row = std::min(y, grid.height - 1);
    return row * grid.width + column;
}

} // namespace

Distortion_Aqua::Distortion_Aqua(CDemo* demo) : CEffect(demo)
{
}

Distortion_Aqua::~Distortion_Aqua() = default;

bool Distortion_Aqua::Init()
{
    grid.Layout(Label("Distortion_Aqua"), kMaxQuads);
    textureBuffer = std::make_unique<CTextureBuffer>(processWidth, processHeight, textureTarget);
    step.previousPhase = 999999;
    currentGrid.Create(grid.numQuadsX, grid.numQuadsY, grid.quadWidth, grid.quadHeight);
    previousGrid.Create(grid.numQuadsX, grid.numQuadsY, grid.quadWidth, grid.quadHeight);
    // One step up and to the right of the middle vertex, as the surface always started.
    if (!grid.Empty())
        currentGrid.points[grid.Vertex(grid.numQuadsX / 2 + 1, grid.numQuadsY / 2 + 1)].z = 0.5f;
    return true;
}

void Distortion_Aqua::Ripple(int32_t steps, float d)
{
    const uint32_t nx = grid.numQuadsX;
    const uint32_t ny = grid.numQuadsY;
    const auto c = [&](uint32_t i, uint32_t j) { return currentGrid.points[grid.Vertex(i, j)].z; };
    // Every pass reads the same current heights and the previous ones the pass before left.
    for (int32_t pass = 0; pass < steps; ++pass)
        for (uint32_t i = 1; i < nx; ++i)
            for (uint32_t j = 1; j < ny; ++j)
            {
                float& p = previousGrid.points[grid.Vertex(i, j)].z;
                const float v = 0.1f * (c(i + 1, j + 1) + c(i - 1, j + 1) + c(i + 1, j - 1) + c(i - 1, j - 1)) +
                                0.2f * (c(i, j + 1) + c(i, j - 1) + c(i + 1, j) + c(i - 1, j)) - p;
                p = v - v * d;
            }
}

void Distortion_Aqua::ComputeNormals()
{
    const uint32_t nx = grid.numQuadsX;
    const uint32_t ny = grid.numQuadsY;
    const auto point = [&](uint32_t i, uint32_t j) { return ToVector(previousGrid.points[grid.Vertex(i, j)]); };
    for (uint32_t j = 0; j < ny; ++j)
        for (uint32_t i = 0; i < nx; ++i)
        {
            const CVector3 a = point(i, j + 1) - point(i, j);
            const CVector3 b = point(i, j) - point(i + 1, j);
            CVector3 normal;
            Cross(normal, a, b);
            normal.Normalize();
            previousGrid.SetVertex(i, j, normal.x, normal.y, normal.z);
        }
    const auto face = [&](uint32_t x, uint32_t y) { return ToVector(previousGrid.vertices[CellIndex(previousGrid, x, y)]); };
    for (uint32_t j = 0; j < ny; ++j)
        for (uint32_t i = 0; i < nx; ++i)
        {
            // Summed in this order and not normalised.
            const CVector3 sum = face(i, j) + face(i + 1, j) + face(i, j + 1) + face(i + 1, j + 1);
            previousGrid.SetNormal(i, j, sum.x, sum.y, sum.z);
        }
}

void Distortion_Aqua::Render(int32_t time)
{
    const int32_t t = EffectTime(time);
    const bool newInterval = step.Step(t, interval.Evaluate(t));
    glPushMatrix();
    CopyAndClear(*textureBuffer);

    // Placed under the model-view matrix the effect was given.
    const GLfloat white[4] = {1.0f, 1.0f, 1.0f, 1.0f};
    const GLfloat position[4] = {50.0f, 100.0f, 50.0f, 1.0f};
    glLightfv(GL_LIGHT1, GL_AMBIENT, white);
    glLightfv(GL_LIGHT1, GL_DIFFUSE, white);
    glLightfv(GL_LIGHT1, GL_POSITION, position);
    glEnable(GL_LIGHTING);
    glEnable(GL_LIGHT1);

    if (newInterval)
    {
        const float d = damping.Evaluate(t);
        int32_t steps = TruncToInt32(numGenerators.Evaluate(t));
        if (steps > kMaxSteps)
            steps = kMaxSteps + (steps & 1);
        Ripple(steps, d);
        ComputeNormals();
        // The drawn heights are the ones the step read; the normals belong to the new ones.
        std::swap(currentGrid.points, previousGrid.points);
    }

    grid.PlaceInView();
    glRotatef(-45.0f, 1.0f, 0.0f, 0.0f);
    BeginBlendedDraw(*textureBuffer, demo);
    grid.Draw(EGridOrder::RowsOuter, [&](uint32_t a, uint32_t b) {
        const CVertexGrid::Triple& n = previousGrid.normals[CellIndex(previousGrid, a, b)];
        glNormal3f(n.x, n.y, n.z);
        return previousGrid.points[grid.Vertex(a, b)];
    });
    EndBlendedDraw(*textureBuffer, demo);
    glPolygonMode(GL_FRONT_AND_BACK, GL_FILL);
    glPopMatrix();
    glDisable(GL_LIGHTING);
    glDisable(GL_LIGHT1);
}

bool Distortion_Aqua::Parse(CTokenizer& tokenizer)
{
    return ParseKeys(tokenizer, "Distortion_Aqua",
                     {
                         {"numQuadsX", &grid.numQuadsX},
                         {"numQuadsY", &grid.numQuadsY},
                         {"numGenerators", &numGenerators},
                         {"generatorsHeight", &generatorsHeight},
                         {"damping", &damping},
                         {"interval", &interval},
                         {"aspectRatio", &grid.aspectRatio}
                     });
}
