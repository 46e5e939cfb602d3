#pragma once

#include <cstdint>
#include <vector>

#include "runtime/Effect.h"

// A random height field drawn once at Init, shown every frame as a white
// wireframe of triangles, tilted back by 45 degrees in front of the viewer.
class Structure_Terrain : public CEffect
{
public:
    // Cells per side; beyond this the grid costs more than it can show.
    static constexpr uint32_t kMaxCells = 1024;

    explicit Structure_Terrain(CDemo* demo);

    // Throws when a numQuads key is 0 or a size is above kMaxCells.
    bool Init() override;
    void Render(int32_t time) override;
    bool Parse(CTokenizer& tokenizer) override;

    float Height(uint32_t x, uint32_t y) const { return heights[std::size_t(y) * (sizeX + 1) + x]; }

    uint32_t sizeX = 0;
    uint32_t sizeY = 0;
    uint32_t numQuadsX = 1;
    uint32_t numQuadsY = 1;
    std::vector<float> heights; // (sizeX + 1) x (sizeY + 1), row y at y * (sizeX + 1)
    float cellWidth = 0.0f;
    float cellHeight = 0.0f;
};
