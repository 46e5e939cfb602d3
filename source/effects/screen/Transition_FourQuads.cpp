/*
 * Draws four flat rectangles of one colour from the corners of the process area inwards, each
 * closing value being halved so that a closing of 1 reaches the centre lines. The edges are
 * computed in double and cut to whole pixels by Edge. Blending is on only for the draw, so
 * GL_BLEND is off when Render returns, while the blend function it set stays in force.
 */
#include "effects/screen/Transition_FourQuads.h"

#include <cmath>
#include <limits>

#include "effects/screen/FullFrame.h"
#include "script/EffectFactory.h"
#include "script/Tokenizer.h"

VEXLOR_EFFECT_CREATOR(Transition_FourQuads)

namespace
{

// An edge in whole pixels, truncated toward zero. Closings far outside 0..2
// put it beyond the int range, which is clamped rather than converted.
int32_t Edge(double pixels)
{
    // A NaN closing gives an edge at 0, which draws nothing along that axis.
    if (std::isnan(pixels))
        return 0;
    constexpr double lo = std::numeric_limits<int32_t>::min();
    constexpr double hi = std::numeric_limits<int32_t>::max();
    // Clamping happens before the cast, because converting a double outside the int32_t range to
    // an integer is undefined.
    return static_cast<int32_t>(pixels < lo ? lo : pixels > hi ? hi : pixels);
}

} // namespace

Transition_FourQuads::Transition_FourQuads(CDemo* demo) : CEffect(demo)
{
}

bool Transition_FourQuads::Init()
{
    return true;
}

void Transition_FourQuads::Render(int32_t time)
{
    const int32_t t = EffectTime(time);
    glPushMatrix();
    // A closing of 1 becomes 0.5, which is half the width or height.
    const float h = horizontalClosing.Evaluate(t) * 0.5f;
    const float v = verticalClosing.Evaluate(t) * 0.5f;
    BeginOrtho(processWidth, processHeight);
    glEnable(GL_BLEND);
    glBlendFunc(GL_SRC_ALPHA, GL_ONE_MINUS_SRC_ALPHA);
    const float a = alpha.Evaluate(t);
    glColor4f(color.r, color.g, color.b, a);

    const double w = processWidth;
    const double ht = processHeight;
    // For example, 640 x 480 with both closings 0.5 gives h = v = 0.25, so xl = 160, xr = 480, yb
    // = 120 and yt = 360; with both closings 1, the four rectangles meet at (320, 240).
    const float xl = static_cast<float>(Edge(w * h));
    const float xr = static_cast<float>(Edge(w - w * v)); // v, not h: the right-hand pair follows verticalClosing
    const float yb = static_cast<float>(Edge(ht * v));
    const float yt = static_cast<float>(Edge(ht - ht * v));
    const float right = static_cast<float>(processWidth);
    const float top = static_cast<float>(processHeight);
    // These are the bottom-left, bottom-right, top-left and top-right rectangles, in that order.
    DrawPlainQuad(0.0f, 0.0f, xl, yb);
    DrawPlainQuad(xr, 0.0f, right, yb);
    DrawPlainQuad(0.0f, yt, xl, top);
    DrawPlainQuad(xr, yt, right, top);

    glDisable(GL_BLEND);
    EndOrtho();
    glPopMatrix();
}

bool Transition_FourQuads::Parse(CTokenizer& tokenizer)
{
    return ParseKeys(tokenizer, "Transition_FourQuads",
                     {
                         {"alpha", &alpha},
                         {"color", &color},
                         {"horizontalClosing", &horizontalClosing},
                         {"verticalClosing", &verticalClosing}
                     });
}
