/*
 * An iso-surface of three balls, rebuilt each frame by marching cubes. Render sets the light,
 * moves ball 0 along x from the ballPosX curve and fills the field array through ComputeField. It
 * then walks the 11 x 11 x 11 cells: Cell gathers a cell's corner values, Polygonise turns them
 * into up to five triangles through the shared tables and InterpolateEdge, and Render draws each
 * triangle. Init and Render never move balls 1 and 2, which start at the origin.
 */
#include "effects/scene/Structure_Metaballs.h"

#include <cmath>

#include "effects/scene/MarchingCubesTables.h"
#include "script/EffectFactory.h"
#include "script/Tokenizer.h"

VEXLOR_EFFECT_CREATOR(Structure_Metaballs)

namespace
{

// Offset of corner n from the cell origin; bit n of the cube index and the table corners follow
// this order.
constexpr int kCornerOffsets[8][3] = {{0, 0, 1}, {1, 0, 1}, {1, 0, 0}, {0, 0, 0},
                                      {0, 1, 1}, {1, 1, 1}, {1, 1, 0}, {0, 1, 0}};
// The two corners that edge e joins, in the corner numbering above.
constexpr int kEdgeCorners[12][2] = {{0, 1}, {1, 2}, {2, 3}, {3, 0}, {4, 5}, {5, 6},
                                     {6, 7}, {7, 4}, {0, 4}, {1, 5}, {2, 6}, {3, 7}};

int FieldIndex(int x, int y, int z)
{
    // x is the slowest index and z the fastest; each coordinate runs from 0 to kGrid - 1.
    return (x * Structure_Metaballs::kGrid + y) * Structure_Metaballs::kGrid + z;
}

} // namespace

Structure_Metaballs::Structure_Metaballs(CDemo* demo) : CEffect(demo)
{
}

bool Structure_Metaballs::Init()
{
    isoLevel = 10.0;
    balls[0].strength = 10.0f;
    balls[1].strength = 8.0f;
    balls[2].strength = 5.0f;
    balls[0].position = Point();
    for (float& value : field)
        value = 0.0f;
    return true;
}

void Structure_Metaballs::ComputeField()
{
    for (int x = 0; x < kGrid; ++x)
        for (int y = 0; y < kGrid; ++y)
            for (int z = 0; z < kGrid; ++z)
            {
                // A point on a ball divides by zero: +infinity, never below the level.
                double sum = 0.0;
                for (const Ball& ball : balls)
                {
                    const double dz = static_cast<float>(z) - ball.position.z;
                    const double dy = static_cast<float>(y) - ball.position.y;
                    const double dx = static_cast<float>(x) - ball.position.x;
                    const double d = std::sqrt(std::pow(dz, 2.0) + std::pow(dy, 2.0) + std::pow(dx, 2.0));
                    // pow of the root squares it back, so each ball adds strength over squared
                    // distance. At grid point (1, 0, 0), balls 1 and 2 give 8 + 5 = 13, above the
                    // level 10, while at (1, 1, 0) they give 6.5. Ball 0, at z = -10, adds at most
                    // 0.1.
                    sum += ball.strength / std::pow(d, 2.0);
                }
                field[FieldIndex(x, y, z)] = static_cast<float>(sum);
            }
}

Structure_Metaballs::GridCell Structure_Metaballs::Cell(int i, int j, int k) const
{
    GridCell cell;
    for (int n = 0; n < 8; ++n)
    {
        const int* offset = kCornerOffsets[n];
        cell.corners[n] = {float(offset[0]), float(offset[1]), float(offset[2])};
        // Cells start at i, j, k of at most kGrid - 2, so i + 1 stays inside the grid.
        cell.values[n] = field[FieldIndex(i + offset[0], j + offset[1], k + offset[2])];
    }
    return cell;
}

Structure_Metaballs::Point Structure_Metaballs::InterpolateEdge(const Point& p1, const Point& p2, double val1,
                                                                double val2) const
{
    const double level = isoLevel;
    if (std::fabs(level - val1) < 1e-05)
        return p1;
    if (std::fabs(level - val2) < 1e-05)
        return p2;
    if (std::fabs(val1 - val2) < 1e-05)
        return p1;
    // Linear crossing point: between the values 13 and 6.5, mu = (10 - 13) / (6.5 - 13), about
    // 0.46 along the edge. The equal-value test above keeps this from dividing by zero.
    const double mu = (level - val1) / (val2 - val1);
    return {static_cast<float>(p1.x + mu * (p2.x - p1.x)), static_cast<float>(p1.y + mu * (p2.y - p1.y)),
            static_cast<float>(p1.z + mu * (p2.z - p1.z))};
}

int Structure_Metaballs::Polygonise(const GridCell& cell, float i, float j, float k, Triangle* triangles,
                                    int* cubeIndex) const
{
    // Bit n is set for each corner below the level, giving an index from 0 to 255 into both
    // tables.
    int index = 0;
    for (int n = 0; n < 8; ++n)
        if (cell.values[n] < isoLevel)
            index |= 1 << n;
    if (cubeIndex)
        *cubeIndex = index;
    const int32_t edges = kMarchingEdgeTable[index];
    if (edges == 0)
        return 0;

    Point vertices[12];
    for (int e = 0; e < 12; ++e)
        if (edges & (1 << e))
        {
            const int a = kEdgeCorners[e][0];
            const int b = kEdgeCorners[e][1];
            vertices[e] = InterpolateEdge(cell.corners[a], cell.corners[b], cell.values[a], cell.values[b]);
        }

    int count = 0;
    const int32_t* row = kMarchingTriTable[index];
    // A row holds up to 15 edge numbers, three per triangle, and ends early at -1, so the caller's
    // array needs room for five triangles.
    for (int n = 0; n < 15 && row[n] != -1; n += 3, ++count)
        for (int v = 0; v < 3; ++v)
        {
            const Point& p = vertices[row[n + v]];
            triangles[count].vertices[v] = {i + p.x, j + p.y, k + p.z};
        }
    return count;
}

void Structure_Metaballs::Render(int32_t time)
{
    const int32_t t = EffectTime(time);

    glLoadIdentity();
    glEnable(GL_LIGHTING);
    glEnable(GL_LIGHT0);
    const GLfloat ambient[4] = {0.5f, 0.5f, 0.5f, 1.0f};
    const GLfloat diffuse[4] = {1.0f, 1.0f, 1.0f, 1.0f};
    const GLfloat specular[4] = {1.0f, 1.0f, 1.0f, 1.0f};
    // w = 0.5: a positional light at (0, 20, -16) in eye space.
    const GLfloat position[4] = {0.0f, 10.0f, -8.0f, 0.5f};
    glLightfv(GL_LIGHT0, GL_AMBIENT, ambient);
    glLightfv(GL_LIGHT0, GL_DIFFUSE, diffuse);
    glLightfv(GL_LIGHT0, GL_SPECULAR, specular);
    // The position is transformed by the model view current at this point, the identity, so the
    // translation below does not carry the light.
    glLightfv(GL_LIGHT0, GL_POSITION, position);

    // The model view is replaced, not pushed: later effects find the translation.
    glLoadIdentity();
    glTranslatef(0, 0, -10);
    glColor4f(1, 1, 0, 1);

    balls[0].position.x = ballPosX.Evaluate(t);
    balls[0].position.z = -10.0f;
    glBegin(GL_POINTS);
    // Drawn after the translation, the marker sits at eye z -20.
    glVertex3f(balls[0].position.x, balls[0].position.y, balls[0].position.z);
    glEnd();

    ComputeField();
    // Polygonise returns at most five triangles per cell, so this buffer is reused for every cell.
    Triangle triangles[5];
    for (int i = 0; i < kGrid - 1; ++i)
        for (int j = 0; j < kGrid - 1; ++j)
            for (int k = 0; k < kGrid - 1; ++k)
            {
                const int count = Polygonise(Cell(i, j, k), float(i), float(j), float(k), triangles, nullptr);
                for (int n = 0; n < count; ++n)
                {
                    glBegin(GL_TRIANGLES);
                    for (const Point& p : triangles[n].vertices)
                        glVertex3f(p.x, p.y, p.z);
                    glEnd();
                }
            }

    glDisable(GL_LIGHT0);
    glDisable(GL_LIGHTING);
}

bool Structure_Metaballs::Parse(CTokenizer& tokenizer)
{
    return ParseKeys(tokenizer, "Structure_Metaballs", {{"ballPosX", &ballPosX}});
}
