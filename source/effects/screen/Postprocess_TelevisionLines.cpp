#include "effects/screen/Postprocess_TelevisionLines.h"

#include <cmath>
#include <string>

#include "effects/screen/FullFrame.h"
#include "script/EffectFactory.h"
#include "script/Tokenizer.h"

VEXLOR_EFFECT_CREATOR(Postprocess_TelevisionLines)

namespace
{

// Below a quarter pixel the bars merge, and y would soon stop growing in
// float; four lines a pixel is already more than a screen shows.
constexpr float kMinSpacing = 0.25f;

} // namespace

Postprocess_TelevisionLines::Postprocess_TelevisionLines(CDemo* demo) : CEffect(demo)
{
}

bool Postprocess_TelevisionLines::Init()
{
    return true;
}

void Postprocess_TelevisionLines::Render(int32_t time)
{
    const int32_t t = EffectTime(time);
    const float spacing = static_cast<float>(processHeight) / numLines.Evaluate(t);
    const float thickness = lineRelSize.Evaluate(t) * spacing;

    glPushMatrix();
    glLoadIdentity();
    BeginOrtho(processWidth, processHeight);
    glEnable(GL_BLEND);
    glDisable(GL_DEPTH_TEST);
    glBlendFunc(GL_SRC_ALPHA, GL_ONE_MINUS_SRC_ALPHA);
    glColor4f(0.0f, 0.0f, 0.0f, alpha.Evaluate(t));
    ScissorOn(demo);

    // A count of zero or below, or one too large to advance y, draws nothing
    // rather than looping for ever.
    if (processHeight > 0 && std::isfinite(spacing) && spacing >= kMinSpacing)
    {
        const float top = static_cast<float>(processHeight);
        float y = 0.0f;
        do
        {
            DrawPlainQuad(0.0f, y, static_cast<float>(processWidth), y + thickness);
            y += spacing;
        } while (y < top);
    }

    ScissorOff(demo);
    glDisable(GL_BLEND);
    glEnable(GL_DEPTH_TEST);
    EndOrtho();
    glPopMatrix();
}

bool Postprocess_TelevisionLines::Parse(CTokenizer& tokenizer)
{
    return ParseKeys(tokenizer, "Postprocess_TelevisionLines",
                     {
                         {"numLines", &numLines},
                         {"lineRelSize", &lineRelSize},
                         {"alpha", &alpha}
                     });
}
