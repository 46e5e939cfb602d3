/*
 * Ripples the frame like water. Init lays out the grid, makes the buffer and zeroes both height
 * buffers. On each new interval, Render sets drop heights on random inner vertices of the current
 * buffer. It then writes one damped ripple step into the other buffer and swaps the indices. Every
 * frame it draws the grid with each vertex pushed in z by the buffer that previousBuffer names, so
 * only depth changes.
 */
#include "effects/screen/Distortion_Water.h"

#include <algorithm>
#include <utility>

#include "runtime/Demo.h"
#include "runtime/Random.h"
#include "script/EffectFactory.h"
#include "script/Tokenizer.h"

VEXLOR_EFFECT_CREATOR(Distortion_Water)

Distortion_Water::Distortion_Water(CDemo* demo) : CEffect(demo)
{
}

Distortion_Water::~Distortion_Water() = default;

bool Distortion_Water::Init()
{
    grid.Layout(Label("Distortion_Water"), kMaxQuads);
    textureBuffer = std::make_unique<CTextureBuffer>(processWidth, processHeight, textureTarget);
    // The indices are reset so that the first step again reads buffer 0 and writes buffer 1.
    currentBuffer = 0;
    previousBuffer = 1;
    for (auto& buffer : heights)
        for (auto& column : buffer)
            std::fill(std::begin(column), std::end(column), 0.0f);
    return true;
}

void Distortion_Water::Render(int32_t time)
{
    const int32_t t = EffectTime(time);
    const bool newInterval = step.Step(t, interval.Evaluate(t));
    glPushMatrix();
    CopyAndClear(*textureBuffer);

    if (newInterval)
    {
        const uint32_t nx = grid.numQuadsX;
        const uint32_t ny = grid.numQuadsY;
        auto& current = heights[currentBuffer];
        auto& previous = heights[previousBuffer];
        // Drops land on inner vertices only; a grid one quad wide has none.
        // A count of 0 or below drops nothing.
        if (nx >= 2 && ny >= 2)
        {
            // TruncToInt32 truncates, so 3.7 gives 3 drops. NaN and values out of range give
            // INT32_MIN, and any count of 0 or below leaves the loop empty.
            const int32_t drops = std::min(TruncToInt32(numGenerators.Evaluate(t)), kMaxDrops);
            for (int32_t k = 0; k < drops; ++k)
            {
                const float h = generatorsHeight.Evaluate(t);
                // The draw is 0..nx - 2, and the + 1 below shifts it to the inner vertices 1..nx -
                // 1.
                const uint32_t x = static_cast<uint32_t>(Rand()) % (nx - 1);
                const uint32_t y = static_cast<uint32_t>(Rand()) % (ny - 1);
                // Set, not added: two drops on one vertex leave one.
                current[x + 1][y + 1] = h;
            }
        }
        const float d = damping.Evaluate(t);
        // The neighbours read go up to index nx and ny. Both are at most kMaxQuads, so they stay
        // inside the 65-entry arrays. The border entries are never written and stay 0 from Init.
        for (uint32_t i = 1; i < nx; ++i)
            for (uint32_t j = 1; j < ny; ++j)
            {
                // With neighbours 1, 0, 0, 0, a previous value of 0 and damping 0.1, v is 0.5 and
                // 0.45 is stored.
                const float v =
                    0.5f * (current[i + 1][j] + current[i][j + 1] + current[i - 1][j] + current[i][j - 1]) -
                    previous[i][j];
                // This stores v * (1 - d). A d of 0 keeps the whole wave, and a d of 1 flattens
                // the inner vertices each step.
                previous[i][j] = v - v * d;
            }
        // After the swap, currentBuffer names the heights just computed, which the next step
        // reads. previousBuffer names this step's input, drops included.
        std::swap(currentBuffer, previousBuffer);
    }

    grid.PlaceInView();
    BeginBlendedDraw(*textureBuffer, demo);
    // This draws heights[previousBuffer], the buffer that held this step's input.
    const auto& drawn = heights[previousBuffer];
    grid.Draw(EGridOrder::ColumnsOuter, [&](uint32_t a, uint32_t b) {
        // x and y stay on the flat grid, and only z takes the height.
        return CVertexGrid::Triple{static_cast<float>(a) * grid.quadWidth, static_cast<float>(b) * grid.quadHeight,
                                   drawn[a][b]};
    });
    EndBlendedDraw(*textureBuffer, demo);
    glPopMatrix();
    // Off whatever the scissor flag says.
    glDisable(GL_SCISSOR_TEST);
}

bool Distortion_Water::Parse(CTokenizer& tokenizer)
{
    return ParseKeys(tokenizer, "Distortion_Water",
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
