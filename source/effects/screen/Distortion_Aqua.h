#pragma once

#include <cstdint>
#include <memory>

#include "effects/screen/FullFrame.h"
#include "math/VertexGrid.h"
#include "resources/TextureBuffer.h"
#include "runtime/Effect.h"
#include "script/CurveValue.h"

// A lit water surface seen from above at 45 degrees: the frame on a grid
// whose heights follow a ripple started by one vertex raised at Init,
// stepped numGenerators times once per interval and shaded by one white
// light through summed vertex normals.
class Distortion_Aqua : public CEffect
{
public:
    explicit Distortion_Aqua(CDemo* demo);
    ~Distortion_Aqua() override;

    bool Init() override;
    void Render(int32_t time) override;
    bool Parse(CTokenizer& tokenizer) override;

    static constexpr uint32_t kMaxQuads = 1024;
    // Steps per interval beyond this only repeat (undamped, two steps
    // return to the start) or settle (damped): the count keeps its parity.
    static constexpr int32_t kMaxSteps = 1024;

    std::unique_ptr<CTextureBuffer> textureBuffer;
    SQuadGrid grid;
    CCurveValue numGenerators;
    CCurveValue generatorsHeight; // read and kept; the ripple does not use it
    CCurveValue damping;
    CCurveValue interval;
    CVertexGrid currentGrid;
    // Its points are drawn; its vertices hold the face normals and its
    // normals the vertex normals.
    CVertexGrid previousGrid;
    CIntervalStep step{999999};

private:
    void Ripple(int32_t steps, float d);
    void ComputeNormals();
};
