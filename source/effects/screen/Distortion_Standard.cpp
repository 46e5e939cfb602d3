/*
 * Shows the frame on a perspective grid whose inner vertices jitter. Init lays out the grid, makes
 * the buffer and zeroes three offset tables with one entry per vertex. Each Render evaluates the
 * curves at effect time. Only when the interval step reports a new interval does it roll fresh
 * offsets within the current ranges. It then draws every quad blended, with its vertices moved by
 * the stored offsets.
 */
#include "effects/screen/Distortion_Standard.h"

#include "runtime/Demo.h"
#include "runtime/Random.h"
#include "script/EffectFactory.h"
#include "script/Tokenizer.h"

VEXLOR_EFFECT_CREATOR(Distortion_Standard)

namespace
{

// In steps of range / 100 from -range / 2 up to 0.49 range.
float RandomOffset(float range)
{
    // With range 0.2, a draw of 0 gives -0.1 and a draw of 99 gives 0.098, in steps of 0.002.
    return static_cast<float>(Rand() % 100) * range * 0.01f - range * 0.5f;
}

} // namespace

Distortion_Standard::Distortion_Standard(CDemo* demo) : CEffect(demo)
{
}

Distortion_Standard::~Distortion_Standard() = default;

bool Distortion_Standard::Init()
{
    // Layout throws above kMaxQuads before any size is set. A side of 0 leaves an empty grid, so
    // Draw emits nothing.
    grid.Layout(Label("Distortion_Standard"), kMaxQuads);
    textureBuffer = std::make_unique<CTextureBuffer>(processWidth, processHeight, textureTarget);
    // This is the last vertex index plus one, which is (numQuadsX + 1) x (numQuadsY + 1). For a 4
    // x 3 grid, Vertex(4, 3) = 3 * 5 + 4 = 19, giving 20 entries.
    const std::size_t vertices = grid.Vertex(grid.numQuadsX, grid.numQuadsY) + 1;
    heightOffsets.assign(vertices, 0.0f);
    horizontalOffsets.assign(vertices, 0.0f);
    verticalOffsets.assign(vertices, 0.0f);
    return true;
}

void Distortion_Standard::Render(int32_t time)
{
    const int32_t t = EffectTime(time);
    const bool newInterval = step.Step(t, interval.Evaluate(t));
    glPushMatrix();
    CopyAndClear(*textureBuffer);

    // The ranges are evaluated every frame but used only on a frame that starts an interval. In
    // between, the stored offsets are reused and the grid holds still.
    const float zRange = heightRange.Evaluate(t);
    const float xRange = horizontalRange.Evaluate(t);
    const float yRange = verticalRange.Evaluate(t);
    if (newInterval)
    {
        // The border keeps offset 0, so the outline stays fixed.
        for (uint32_t i = 1; i < grid.numQuadsX; ++i)
            for (uint32_t j = 1; j < grid.numQuadsY; ++j)
            {
                const std::size_t v = grid.Vertex(i, j);
                heightOffsets[v] = RandomOffset(zRange);
                horizontalOffsets[v] = RandomOffset(xRange);
                verticalOffsets[v] = RandomOffset(yRange);
            }
    }

    // PlaceInView loads the identity, so the glPushMatrix above is what lets glPopMatrix restore
    // the caller's model-view matrix.
    grid.PlaceInView();
    BeginBlendedDraw(*textureBuffer, demo);
    // Texture coordinates come from the undisplaced (a, b) inside Draw, so an offset moves the
    // vertex and drags its piece of the picture with it.
    grid.Draw(EGridOrder::ColumnsOuter, [&](uint32_t a, uint32_t b) {
        const std::size_t v = grid.Vertex(a, b);
        return CVertexGrid::Triple{static_cast<float>(a) * grid.quadWidth + horizontalOffsets[v],
                                   static_cast<float>(b) * grid.quadHeight + verticalOffsets[v], heightOffsets[v]};
    });
    EndBlendedDraw(*textureBuffer, demo);
    glPopMatrix();
}

bool Distortion_Standard::Parse(CTokenizer& tokenizer)
{
    return ParseKeys(tokenizer, "Distortion_Standard",
                     {
                         {"numQuadsX", &grid.numQuadsX},
                         {"numQuadsY", &grid.numQuadsY},
                         {"interval", &interval},
                         {"aspectRatio", &grid.aspectRatio},
                         {"heightRange", &heightRange},
                         {"horizontalRange", &horizontalRange},
                         {"verticalRange", &verticalRange}
                     });
}
