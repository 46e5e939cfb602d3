/*
 * Lifts the frame into a Gaussian bump. Init lays out the grid and zero-fills heights up to the
 * index of the far corner vertex. Render copies and clears the frame, then recomputes the height
 * of each inner vertex from its distance to (centerX, centerY) in grid fractions. It then draws
 * the grid in perspective, textured with the copy. Border vertices are never written, so they keep
 * the zero heights from Init.
 */
#include "effects/screen/Distortion_GaussBell.h"

#include <cmath>

#include "runtime/Demo.h"
#include "script/EffectFactory.h"
#include "script/Tokenizer.h"

VEXLOR_EFFECT_CREATOR(Distortion_GaussBell)

Distortion_GaussBell::Distortion_GaussBell(CDemo* demo) : CEffect(demo)
{
}

Distortion_GaussBell::~Distortion_GaussBell() = default;

bool Distortion_GaussBell::Init()
{
    grid.Layout(Label("Distortion_GaussBell"), kMaxQuads);
    textureBuffer = std::make_unique<CTextureBuffer>(processWidth, processHeight, textureTarget);
    // The size is one past the index of vertex (numQuadsX, numQuadsY).
    heights.assign(grid.Vertex(grid.numQuadsX, grid.numQuadsY) + 1, 0.0f);
    return true;
}

void Distortion_GaussBell::Render(int32_t time)
{
    const int32_t t = EffectTime(time);
    glPushMatrix();
    CopyAndClear(*textureBuffer);

    const float cx = centerX.Evaluate(t);
    const float cy = centerY.Evaluate(t);
    const float s = sigma.Evaluate(t);
    // At the centre d is 0, so the height is g * 0.3989422917 / s; with gaussScale 1 and sigma 0.2
    // that is 0.4 * 0.3989 / 0.2 ≈ 0.798.
    const float g = gaussScale.Evaluate(t) * 0.4f;
    const float nx = static_cast<float>(grid.numQuadsX);
    const float ny = static_cast<float>(grid.numQuadsY);
    for (uint32_t i = 1; i < grid.numQuadsX; ++i)
        for (uint32_t j = 1; j < grid.numQuadsY; ++j)
        {
            // Positions are fractions of the grid: with numQuadsX 10, column 5 sits at 0.5, so
            // centerX 0.5 puts the peak there.
            const float dx = static_cast<float>(i) / nx - cx;
            const float dy = static_cast<float>(j) / ny - cy;
            const float d = std::sqrt(dx * dx + dy * dy);
            // A bell of no width would be 0 * inf everywhere: it lies flat.
            heights[grid.Vertex(i, j)] =
                s == 0.0f ? 0.0f : g * (0.3989422917f / s) * std::exp(-(d * d) / (2.0f * s * s));
        }

    glLoadIdentity();
    // Shifts by half the 4x-scaled grid size so the grid is centred on the origin, and places it
    // 4.6 units down the negative z axis.
    glTranslatef(-0.5f * grid.gridWidth * 4.0f, -0.5f * grid.gridHeight * 4.0f, -4.6f);
    glScalef(4.0f, 4.0f, 1.0f);

    BeginBlendedDraw(*textureBuffer, demo);
    grid.Draw(EGridOrder::ColumnsOuter, [&](uint32_t a, uint32_t b) {
        return CVertexGrid::Triple{static_cast<float>(a) * grid.quadWidth, static_cast<float>(b) * grid.quadHeight,
                                   heights[grid.Vertex(a, b)]};
    });
    EndBlendedDraw(*textureBuffer, demo);
    glDisable(GL_TEXTURE_2D);
    glPopMatrix();
}

bool Distortion_GaussBell::Parse(CTokenizer& tokenizer)
{
    return ParseKeys(tokenizer, "Distortion_GaussBell",
                     {
                         {"numQuadsX", &grid.numQuadsX},
                         {"numQuadsY", &grid.numQuadsY},
                         {"aspectRatio", &grid.aspectRatio},
                         {"height", &height},
                         {"centerX", &centerX},
                         {"centerY", &centerY},
                         {"sigma", &sigma},
                         {"gaussScale", &gaussScale}
                     });
}
