#pragma once

#include <cstdint>

#include "runtime/Effect.h"
#include "script/CurveValue.h"

// The iso-surface of three point sources on a 12 x 12 x 12 grid, polygonised
// every frame by marching cubes and lit by one white light, with a point
// marking ball 0, whose x the script animates.
class Structure_Metaballs : public CEffect
{
public:
    static constexpr int kGrid = 12;

    struct Point
    {
        float x = 0.0f, y = 0.0f, z = 0.0f;
    };
    struct Ball
    {
        Point position;
        float strength = 0.0f;
    };
    struct GridCell
    {
        Point corners[8];
        double values[8];
    };
    struct Triangle
    {
        Point vertices[3];
    };

    explicit Structure_Metaballs(CDemo* demo);

    bool Init() override;
    void Render(int32_t time) override;
    bool Parse(CTokenizer& tokenizer) override;

    // The field of the three balls at every grid point.
    void ComputeField();
    // The cell with its origin at grid point (i, j, k): corner offsets and
    // field values.
    GridCell Cell(int i, int j, int k) const;
    // The triangles of one cell, in table order, offset by the cell origin
    // (i, j, k); returns how many (0 to 5). cubeIndex receives the cell's index.
    int Polygonise(const GridCell& cell, float i, float j, float k, Triangle* triangles, int* cubeIndex) const;
    Point InterpolateEdge(const Point& p1, const Point& p2, double val1, double val2) const;

    Ball balls[3];
    float field[kGrid * kGrid * kGrid] = {};
    double isoLevel = 10.0;
    CCurveValue ballPosX;
};
