/*
 * Builds a grid of (w + 1) x (h + 1) corner points spaced stepX by stepY in the z = 0 plane, with
 * one zeroed vertex and normal per cell that callers fill afterwards through SetVertex and
 * SetNormal.
 */
#include "math/VertexGrid.h"

void CVertexGrid::Create(uint32_t w, uint32_t h, float stepX, float stepY)
{
    width = w;
    height = h;
    const std::size_t columns = std::size_t(w) + 1;
    const std::size_t rows = std::size_t(h) + 1;
    // Create can be called again: assign replaces the earlier contents at the new size.
    points.assign(columns * rows, Triple());
    for (std::size_t j = 0; j < rows; ++j)
        for (std::size_t i = 0; i < columns; ++i)
            points[j * columns + i] = Triple{float(i) * stepX, float(j) * stepY, 0.0f};
    vertices.assign(std::size_t(w) * h, Triple());
    normals.assign(std::size_t(w) * h, Triple());
}

void CVertexGrid::SetVertex(uint32_t x, uint32_t y, float vx, float vy, float vz)
{
    // Cell (x, y) is stored at width * y + x, the same row-major layout as the points but with
    // width columns rather than width + 1.
    vertices[std::size_t(width) * y + x] = Triple{vx, vy, vz};
}

void CVertexGrid::SetNormal(uint32_t x, uint32_t y, float nx, float ny, float nz)
{
    normals[std::size_t(width) * y + x] = Triple{nx, ny, nz};
}
