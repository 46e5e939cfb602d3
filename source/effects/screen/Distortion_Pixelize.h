#pragma once

#include <cstdint>
#include <memory>

#include "effects/screen/FullFrame.h"
#include "resources/TextureBuffer.h"
#include "runtime/Effect.h"

// Flat blocks: each cell of a meshSizeX x meshSizeY grid is filled with the
// frame's colour at the cell's top-right corner. The last column and the top
// row of cells keep the frame as it was.
class Distortion_Pixelize : public CEffect
{
public:
    explicit Distortion_Pixelize(CDemo* demo);
    ~Distortion_Pixelize() override;

    bool Init() override;
    void Render(int32_t time) override;
    bool Parse(CTokenizer& tokenizer) override;

    // Finer cells than pixels show nothing more; the loops stay bounded.
    static constexpr uint32_t kMaxMeshSize = 4096;

    std::unique_ptr<CTextureBuffer> textureBuffer;
    uint32_t meshSizeX = 0;
    uint32_t meshSizeY = 0;
    SCellSize cells;
};
