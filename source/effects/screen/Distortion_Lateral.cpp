/*
 * Tears the frame into numRows horizontal strips. Strip i is a quad whose edges are shifted right
 * by offsets[i] at one end and offsets[i + 1] at the other, so neighbouring strips share an edge
 * offset and the frame shears. Regenerate rebuilds the offsets as a running sum of random steps
 * once per interval. Init sizes offsets to numRows + 1 edges and must run before Render.
 */
#include "effects/screen/Distortion_Lateral.h"

#include "effects/screen/FullFrame.h"
#include "runtime/Demo.h"
#include "runtime/Random.h"
#include "script/EffectFactory.h"
#include "script/Tokenizer.h"

VEXLOR_EFFECT_CREATOR(Distortion_Lateral)

Distortion_Lateral::Distortion_Lateral(CDemo* demo) : CEffect(demo)
{
}

Distortion_Lateral::~Distortion_Lateral() = default;

bool Distortion_Lateral::Init()
{
    CheckLimit(Label("Distortion_Lateral"), "numRows", numRows, kMaxRows);
    textureBuffer = std::make_unique<CTextureBuffer>(processWidth, processHeight, textureTarget);
    // With zero rows both heights stay 0 and the draw loop never runs, so the division is skipped.
    if (numRows > 0)
    {
        rowHeight = static_cast<float>(processHeight) / static_cast<float>(numRows);
        texRowHeight = 1.0f / static_cast<float>(numRows);
    }
    offsets.assign(std::size_t(numRows) + 1, 0);
    return true;
}

void Distortion_Lateral::Regenerate(uint32_t t)
{
    const float m = maxDistortion.Evaluate(static_cast<int32_t>(t));
    // Truncated twice as the timeline always has: 10.3 gives 9, not 10.
    const int32_t bound = TruncToInt32(static_cast<float>(TruncToInt32(2.0f * m)) - m);
    // A bound of 0 would make the modulo below undefined, so every offset is zeroed instead; m 0.7
    // gives trunc(1.4) = 1, then 1 - 0.7 = 0.3, which truncates to 0.
    if (bound == 0)
    {
        offsets.assign(offsets.size(), 0);
        return;
    }
    // The draw is never negative, so each step lies in 0 .. |bound| - 1.
    offsets[0] = Rand() % bound;
    for (std::size_t k = 1; k < offsets.size(); ++k)
        offsets[k] = offsets[k - 1] + Rand() % bound;
}

void Distortion_Lateral::Render(int32_t time)
{
    const int32_t t = EffectTime(time);
    glPushMatrix();
    if (step.Step(t, interval.Evaluate(t)))
        Regenerate(static_cast<uint32_t>(t));

    glLoadIdentity();
    CopyAndClear(*textureBuffer);
    BeginPixelDraw(*textureBuffer, demo, processWidth, processHeight);

    const float width = static_cast<float>(processWidth);
    // The last row reads edge numRows, which is why offsets holds numRows + 1 entries.
    for (uint32_t i = 0; i < numRows; ++i)
    {
        const float low = static_cast<float>(offsets[i]);
        const float high = static_cast<float>(offsets[i + 1]);
        const float y0 = static_cast<float>(i) * rowHeight;
        const float y1 = static_cast<float>(i + 1) * rowHeight;
        const float t0 = static_cast<float>(i) * texRowHeight;
        const float t1 = static_cast<float>(i + 1) * texRowHeight;
        glBegin(GL_QUADS);
        glTexCoord2f(0.0f, t0);
        glVertex2f(low, y0);
        glTexCoord2f(0.0f, t1);
        glVertex2f(high, y1);
        glTexCoord2f(1.0f, t1);
        // The right side is shifted by the same offsets, so each strip keeps the full processWidth
        // and only slides sideways.
        glVertex2f(high + width, y1);
        glTexCoord2f(1.0f, t0);
        glVertex2f(low + width, y0);
        glEnd();
    }

    EndPixelDraw(*textureBuffer, demo);
    glPopMatrix();
}

bool Distortion_Lateral::Parse(CTokenizer& tokenizer)
{
    return ParseKeys(tokenizer, "Distortion_Lateral",
                     {
                         {"interval", &interval},
                         {"maxDistortion", &maxDistortion},
                         {"numRows", &numRows}
                     });
}
