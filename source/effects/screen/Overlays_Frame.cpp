/*
 * Draws a border over the process area as four overlay quads in one colour: bottom, top, left and
 * right bands whose thickness follows curve fractions of the width and height. Render evaluates
 * these once per frame and draws the bands between BeginOverlay and EndOverlay.
 */
#include "effects/screen/Overlays_Frame.h"

#include "effects/screen/FullFrame.h"
#include "script/EffectFactory.h"
#include "script/Tokenizer.h"

VEXLOR_EFFECT_CREATOR(Overlays_Frame)

Overlays_Frame::Overlays_Frame(CDemo* demo) : CEffect(demo)
{
}

bool Overlays_Frame::Init()
{
    return true;
}

void Overlays_Frame::Render(int32_t time)
{
    const int32_t t = EffectTime(time);
    // Band thickness in pixels, kept as a float: relSizeX 0.1 on a 640-pixel width gives 64.
    const float bx = static_cast<float>(relSizeX.Evaluate(t) * static_cast<double>(processWidth));
    const float by = static_cast<float>(relSizeY.Evaluate(t) * static_cast<double>(processHeight));
    const float w = static_cast<float>(processWidth);
    const float h = static_cast<float>(processHeight);

    BeginOverlay(demo, processWidth, processHeight);
    glColor4f(color.r, color.g, color.b, alpha.Evaluate(t));
    // The far bands' inner edges are measured from the far edge, then truncated.
    DrawPlainQuad(-10, -10, w + 10, TruncToInt32(by));
    // With a height of 480 and by 48, this band runs from 490 down to trunc(480 - 48) = 432.
    DrawPlainQuad(-10, h + 10, w + 10, TruncToInt32(h - by));
    DrawPlainQuad(-10, -10, TruncToInt32(bx), h + 10);
    DrawPlainQuad(w + 10, -10, TruncToInt32(w - bx), h + 10);
    EndOverlay(demo);
}

bool Overlays_Frame::Parse(CTokenizer& tokenizer)
{
    return ParseKeys(tokenizer, "Overlays_Frame",
                     {
                         {"alpha", &alpha},
                         {"color", &color},
                         {"relSizeX", &relSizeX},
                         {"relSizeY", &relSizeY}
                     });
}
