/*
 * Lays texture01 in horizontal strips over a full-frame copy of texture02 and slides each strip
 * sideways in proportion to alpha. Init looks up both buffers, sizes the strips and draws one
 * random speed per strip, so Parse must run before it. Render uses those speeds and sizes
 * unchanged on every frame.
 */
#include "effects/screen/Transition_FadingStrips.h"

#include <string>

#include "effects/screen/FullFrame.h"
#include "resources/TextureBuffer.h"
#include "runtime/Random.h"
#include "script/EffectFactory.h"
#include "script/Tokenizer.h"

VEXLOR_EFFECT_CREATOR(Transition_FadingStrips)

Transition_FadingStrips::Transition_FadingStrips(CDemo* demo) : CEffect(demo)
{
}

bool Transition_FadingStrips::Init()
{
    const std::string effect = "Transition_FadingStrips \"" + name + "\"";
    buffer01 = TextureBufferAt(demo, effect, "texture01", texture01);
    buffer02 = TextureBufferAt(demo, effect, "texture02", texture02);
    // The strip count is checked before anything is sized from it.
    CheckLimit(effect, "numStrips", numStrips, kMaxPiecesPerAxis);
    // No strips: texture02 alone, and nothing to divide by.
    stripHeight = numStrips > 0 ? static_cast<float>(processHeight) / static_cast<float>(numStrips) : 0.0f;
    // A strip's height as a share of the texture; for example, processHeight 480 with 4 strips
    // gives 120 pixels and 0.25.
    stripTexHeight = stripHeight / static_cast<float>(processHeight);
    stripSpeeds.resize(numStrips);
    for (float& speed : stripSpeeds)
        speed = RandomRange(-1.0f, 1.0f, 0.1f);
    return true;
}

void Transition_FadingStrips::Render(int32_t time)
{
    const int32_t t = EffectTime(time);
    glPushMatrix();
    const float a = alpha.Evaluate(t);
    // texture02 is drawn full frame first; the strips that have not yet left the area cover it.
    DrawLowerPicture(processWidth, processHeight, *buffer02);
    buffer02->Unbind();

    ScissorOn(demo);
    buffer01->Bind();
    const float width = static_cast<float>(processWidth);
    for (uint32_t i = 0; i < numStrips; ++i)
    {
        // A strip has gone once |alpha| reaches |its speed|.
        const float offset = a / stripSpeeds[i] * width;
        const float below = static_cast<float>(i);
        const float above = static_cast<float>(i + 1);
        // Row i takes the same band of the texture, v from i * stripTexHeight up to (i + 1) *
        // stripTexHeight, so strips that have not moved rebuild texture01 exactly.
        DrawQuad(offset, below * stripHeight, width + offset, above * stripHeight, 0.0f, below * stripTexHeight,
                 1.0f, above * stripTexHeight);
    }
    EndPieces(*buffer01, demo);
    glPopMatrix();
}

bool Transition_FadingStrips::Parse(CTokenizer& tokenizer)
{
    return ParseKeys(tokenizer, "Transition_FadingStrips",
                     {
                         {"alpha", &alpha},
                         {"texture01", &texture01},
                         {"texture02", &texture02},
                         {"numStrips", &numStrips}
                     });
}
