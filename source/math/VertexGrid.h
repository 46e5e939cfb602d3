#pragma once

#include <cstdint>
#include <vector>

// A grid of width x height cells: (width + 1) x (height + 1) corner points, one vertex and normal per cell.
class CVertexGrid
{
public:
    struct Triple
    {
        float x = 0.0f;
        float y = 0.0f;
        float z = 0.0f;
    };

    std::vector<Triple> points;
    std::vector<Triple> vertices;
    std::vector<Triple> normals;
    uint32_t width = 0;
    uint32_t height = 0;

    void Create(uint32_t w, uint32_t h, float stepX, float stepY);
    // Callers keep x < width and y < height.
    void SetVertex(uint32_t x, uint32_t y, float vx, float vy, float vz);
    void SetNormal(uint32_t x, uint32_t y, float nx, float ny, float nz);
};
